// The hidden office's private folders, copies and process under what a user's machine
// may hold: links planted among the private folders, a huge sparse document, a long
// name, and an office that stops while it works or while it is kept waiting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "office_fixture.h"
#include "support/child_process.h"
#include "support/pdf_fixture.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
using edorix::test::waitUntil;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Everything below `folder`, the folder itself included: each entry's mode and, for a
// file, its content; to see that nothing there was written, deleted or changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> seen;
  const auto describe = [](const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    std::string text = std::to_string(info.st_mode);
    if (S_ISREG(info.st_mode)) text += ":" + edorix::test::readFile(path);
    return text;
  };
  seen["."] = describe(folder);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    seen[fs::relative(entry.path(), folder).string()] = describe(entry.path());
  }
  return seen;
}

// The children of this process that are offices or their jails, ended but not yet reaped
// included.
std::vector<pid_t> officeChildren() {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string stat = edorix::test::readFile(entry.path() / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    long long ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %lld", &state, &ppid) != 2) continue;
    const std::string name = stat.substr(open + 1, close - open - 1);
    if (ppid == getpid() && (name.rfind("soffice", 0) == 0 || name == "bwrap"))
      found.push_back(std::stoi(entry.path().filename().string()));
  }
  return found;
}

// The one office running on the profiles below `root`; 0 when not exactly one runs.
pid_t officeOn(const std::string& root) {
  const auto offices = edorix::test::processesMentioning(root);
  return offices.size() == 1 ? offices[0] : 0;
}

class HardeningTest : public OfficeFixture {
 protected:
  void TearDown() override {
    m_own.reset();
    OfficeFixture::TearDown();
    EXPECT_TRUE(edorix::test::processesMentioning(m_roots.path()).empty())
        << "an office outlived its test";
  }

  // Settings on the test program's profiles.
  static OfficeSettings testSettings() {
    OfficeSettings settings;
    settings.profileRoot = profiles();
    return settings;
  }

  // The factory of this test, with `settings`.
  AutomationFactory& own(const OfficeSettings& settings = testSettings()) {
    m_own = createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>());
    return *m_own;
  }

  // Opens the Word document `path` and saves it as the PDF `pdf`; the outcome of both.
  static CallResult convert(AutomationFactory& factory, const std::string& path,
                            const std::string& pdf) {
    auto word = factory.createWord();
    if (!word.ok()) return word.call;
    auto document = word.value->documents().open(path);
    if (!document.ok()) return document.call;
    CallResult saved = document.value->saveAs(pdf, 17);
    // Only the saving is looked at; closing and quitting just tidy up.
    static_cast<void>(document.value->close(false));
    static_cast<void>(word.value->quit());
    return saved;
  }

  TempDir m_roots;  // the profile roots of single tests, which any office must leave
  TempDir m_docs;
  std::unique_ptr<AutomationFactory> m_own;
};

// A link planted where one of the private folders belongs (or its slot's lock file): the
// job converts, what the link points to stays exactly as it was, and the link is replaced
// by the office's own folder.
TEST_F(HardeningTest, LinksAmongThePrivateFoldersAreNeverFollowed) {
  struct Case {
    const char* name;
    const char* link;  // below the cache folder, where the profiles are Tarnwellsoft/edorixoffice
  };
  const Case cases[] = {
      {"the maker's folder in the cache", "Tarnwellsoft"},
      {"the profile root", "Tarnwellsoft/edorixoffice"},
      {"a profile slot", "Tarnwellsoft/edorixoffice/hidden-0"},
      {"a slot's lock file", "Tarnwellsoft/edorixoffice/hidden-0.lock"},
      {"a slot's settings folder", "Tarnwellsoft/edorixoffice/hidden-0/user"},
      {"a slot's documents folder", "Tarnwellsoft/edorixoffice/hidden-0/work"},
  };
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  const std::optional<std::string> kept =
      savedCache ? std::optional<std::string>(savedCache) : std::nullopt;
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / "report.docx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cache = m_roots / ("cache-" + std::to_string(&c - cases));
    fs::create_directories(fs::path(cache + "/" + c.link).parent_path());
    TempDir target;
    edorix::test::writeFile(target / "keep.txt", "the user's own file");
    edorix::test::writeFile(target / "work/1/report.docx", "not the office's");
    fs::permissions(target.path(), fs::perms(0750));
    const auto before = snapshot(target.path());
    fs::create_directory_symlink(target.path(), cache + "/" + c.link);

    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    OfficeSettings settings;
    settings.profileRoot = OfficeSettings::defaultProfileRoot();
    const CallResult converted = convert(own(settings), m_docs / "report.docx", m_out / "r.pdf");
    m_own.reset();
    if (kept) {
      setenv("XDG_CACHE_HOME", kept->c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }

    EXPECT_TRUE(converted.ok()) << converted.message;
    EXPECT_EQ(snapshot(target.path()), before);
    // Replaced by the office's own folder or file (a documents folder goes with its office).
    struct stat info {};
    if (lstat((cache + "/" + c.link).c_str(), &info) == 0) {
      EXPECT_FALSE(S_ISLNK(info.st_mode)) << "the link is still there";
    }
    EXPECT_TRUE(edorix::test::processesMentioning(cache).empty());
  }
}

// What is no regular file is refused before any office starts; a link to a document is
// the user's way to reach it and is followed.
TEST_F(HardeningTest, OnlyARegularFileIsOpened) {
  ASSERT_EQ(mkfifo((m_docs / "pipe.xlsx").c_str(), 0600), 0);
  fs::create_directory(m_docs / "folder.xlsx");
  fs::create_symlink(m_docs / "pipe.xlsx", m_docs / "link to pipe.xlsx");
  auto excel = own().createExcel().value;
  for (const std::string& path : {m_docs / "pipe.xlsx", m_docs / "folder.xlsx",
                                  m_docs / "link to pipe.xlsx", std::string("/dev/zero")}) {
    const auto start = Clock::now();
    const auto book = excel->workbooks().open(path);
    EXPECT_EQ(book.call.status, CallStatus::OpenFailed) << path;
    EXPECT_NE(book.call.message.find("not a regular file"), std::string::npos) << book.call.message;
    EXPECT_LT(Clock::now() - start, 5s) << path;
  }
  EXPECT_EQ(officeOn(profiles()), 0) << "an office started for no document";

  fs::copy_file(fixture("poi/56278.xlsx"), m_docs / "book.xlsx");
  fs::create_symlink(m_docs / "book.xlsx", m_docs / "link to book.xlsx");
  const auto linked = excel->workbooks().open(m_docs / "link to book.xlsx");
  ASSERT_TRUE(linked.ok()) << linked.call.message;
  EXPECT_EQ(linked.value->sheets().count().value, 10);
}

// A 1 GiB workbook that takes no room on disk: one that is all hole holds nothing and is
// refused at once; one with a workbook's bytes in front of the hole makes a private copy
// that takes no room either, and the office's verdict on it ends the load.
TEST_F(HardeningTest, AHugeSparseDocumentMakesNoHugeCopy) {
  auto excel = own().createExcel().value;
  fs::copy_file(fixture("poi/56278.xlsx"), m_docs / "book.xlsx");
  ASSERT_TRUE(excel->workbooks().open(m_docs / "book.xlsx").ok());
  const pid_t office = officeOn(profiles());
  ASSERT_NE(office, 0);
  constexpr off_t kGiant = off_t{1} << 30;

  const std::string hole = m_docs / "hole.xlsx";
  edorix::test::writeFile(hole, "");
  ASSERT_EQ(truncate(hole.c_str(), kGiant), 0);
  const auto start = Clock::now();
  const auto refused = excel->workbooks().open(hole);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(refused.call.status, CallStatus::OpenFailed);
  EXPECT_NE(refused.call.message.find("holds no data"), std::string::npos) << refused.call.message;

  const std::string giant = m_docs / "giant.xlsx";
  fs::copy_file(fixture("poi/56278.xlsx"), giant);
  ASSERT_EQ(truncate(giant.c_str(), kGiant), 0);
  // The office is held still while its copy is looked at, then let go.
  ASSERT_EQ(kill(office, SIGSTOP), 0);
  struct stat copy {};
  std::thread looker([&] {
    waitUntil(
        [&] {
          // In the office's jail, or in its profile when it runs without one.
          for (const std::string& folder :
               {"/proc/" + std::to_string(office) + "/root/tmp/work", profiles()}) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
              if (it->path().extension() == ".xlsx" && stat(it->path().c_str(), &copy) == 0 &&
                  copy.st_size == kGiant)
                return true;
            }
          }
          return false;
        },
        30s, 5ms);
    kill(office, SIGCONT);
  });
  const auto loading = Clock::now();
  const auto book = excel->workbooks().open(giant);
  const auto took = Clock::now() - loading;
  looker.join();
  std::cout << "the office refused the 1 GiB sparse workbook after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  ASSERT_EQ(copy.st_size, kGiant) << "no private copy seen";
  EXPECT_LT(copy.st_blocks * 512, 1 << 20) << "the private copy takes room on disk";
  EXPECT_EQ(book.call.status, CallStatus::OpenFailed) << book.call.message;
}

// A name of 250 bytes, the most a file system takes but a few, converts: the office's
// private files are named after nothing of the document's name.
TEST_F(HardeningTest, ALongNameConverts) {
  const std::string name(245, 'L');
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / (name + ".docx"));
  const std::string pdf = m_out / (name + "L.pdf");
  const CallResult converted = convert(own(), m_docs / (name + ".docx"), pdf);
  ASSERT_TRUE(converted.ok()) << converted.message;
  EXPECT_FALSE(edorix::test::readPdfPages(pdf).empty());
}

// An office stopped (kill -STOP on its group) while a call waits on it does no work at all:
// the call fails once it did none for hangAfter, far before the deadline of its document,
// and the next document converts in a fresh office.
TEST_F(HardeningTest, AStoppedOfficeFailsTheCallAfterHangAfter) {
  OfficeSettings settings = testSettings();
  settings.hangAfter = 3s;
  AutomationFactory& factory = own(settings);
  fs::copy_file(fixture("poi/56278.xlsx"), m_docs / "book.xlsx");
  for (const bool duringExport : {true, false}) {
    SCOPED_TRACE(duringExport ? "export" : "load");
    auto excel = factory.createExcel().value;
    auto first = excel->workbooks().open(m_docs / "book.xlsx");
    ASSERT_TRUE(first.ok()) << first.call.message;
    const pid_t stopped = officeOn(profiles());
    ASSERT_NE(stopped, 0);
    ASSERT_EQ(killpg(getpgid(stopped), SIGSTOP), 0);
    const auto start = Clock::now();
    CallResult call;
    if (duringExport) {
      ExportAsFixedFormatArgs args;
      args.fileName = m_out / "book.pdf";
      call = first.value->exportAsFixedFormat(args);
    } else {
      call = excel->workbooks().open(fixture("poi/56278.xlsx")).call;
    }
    const auto took = Clock::now() - start;
    std::cout << (duringExport ? "export" : "load") << " on a stopped office failed after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
    EXPECT_EQ(call.status, CallStatus::TimedOut) << call.message;
    EXPECT_NE(call.message.find("stopped answering"), std::string::npos) << call.message;
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 30s);
    EXPECT_FALSE(fs::exists(m_out / "book.pdf"));
    EXPECT_TRUE(officeChildren().empty()) << "the stopped office was not ended and reaped";

    auto next = excel->workbooks().open(m_docs / "book.xlsx");
    ASSERT_TRUE(next.ok()) << next.call.message;
    ExportAsFixedFormatArgs args;
    args.fileName = m_out / "next.pdf";
    ASSERT_TRUE(next.value->exportAsFixedFormat(args).ok());
    EXPECT_NE(officeOn(profiles()), stopped);
    EXPECT_TRUE(excel->quit().ok());
  }
}

// An office that has served its number of documents is replaced before the next one,
// never while a document is open in it; the documents convert all the same.
TEST_F(HardeningTest, AnOfficeIsReplacedBetweenDocumentsAfterItsNumber) {
  OfficeSettings settings = testSettings();
  settings.documentsPerOffice = 2;
  settings.keepIdleFor = 10min;
  AutomationFactory& factory = own(settings);
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / "report.docx");
  std::vector<pid_t> served;
  for (int document = 0; document < 3; ++document) {
    const CallResult converted = convert(factory, m_docs / "report.docx",
                                         m_out / ("report-" + std::to_string(document) + ".pdf"));
    ASSERT_TRUE(converted.ok()) << converted.message;
    served.push_back(officeOn(profiles()));
  }
  EXPECT_EQ(served[0], served[1]);
  EXPECT_NE(served[1], served[2]);
  EXPECT_NE(served[2], 0);
  EXPECT_EQ(officeChildren().size(), 1u) << "the replaced office was not reaped";

  // One document held open keeps its office past the number: it is never ended under it.
  auto word = factory.createWord().value;
  auto held = word->documents().open(m_docs / "report.docx");
  ASSERT_TRUE(held.ok()) << held.call.message;
  auto next = word->documents().open(m_docs / "report.docx");
  ASSERT_TRUE(next.ok()) << next.call.message;
  ASSERT_TRUE(held.value->saveAs(m_out / "held.pdf", 17).ok());
  EXPECT_TRUE(word->quit().ok());
}

// A kept office that froze while it waited is not handed to the next job: that job gets a
// fresh office within a moment instead of waiting on the frozen one.
TEST_F(HardeningTest, AFrozenKeptOfficeIsReplacedAtOnce) {
  OfficeSettings settings = testSettings();
  settings.keepIdleFor = 10min;
  AutomationFactory& factory = own(settings);
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / "report.docx");
  ASSERT_TRUE(convert(factory, m_docs / "report.docx", m_out / "first.pdf").ok());
  const pid_t kept = officeOn(profiles());
  ASSERT_NE(kept, 0);
  ASSERT_EQ(killpg(getpgid(kept), SIGSTOP), 0);

  const auto start = Clock::now();
  const CallResult converted = convert(factory, m_docs / "report.docx", m_out / "second.pdf");
  const auto took = Clock::now() - start;
  std::cout << "the job after a frozen kept office took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  EXPECT_TRUE(converted.ok()) << converted.message;
  EXPECT_LT(took, 20s) << "the job waited on the frozen office";
  const pid_t fresh = officeOn(profiles());
  EXPECT_NE(fresh, 0);
  EXPECT_NE(fresh, kept);
  EXPECT_EQ(officeChildren().size(), 1u) << "the frozen office was not reaped";
}

// A kept office whose idle time is up ends by itself: it is reaped (no zombie of this
// process) and its socket files go, with nothing more asked of the factory.
TEST_F(HardeningTest, AKeptOfficeEndsCleanlyOnceIdleTooLong) {
  OfficeSettings settings = testSettings();
  settings.keepIdleFor = 1s;
  AutomationFactory& factory = own(settings);
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / "report.docx");
  auto word = factory.createWord().value;
  ASSERT_TRUE(word->documents().open(m_docs / "report.docx").ok());
  const pid_t kept = officeOn(profiles());
  ASSERT_NE(kept, 0);
  const auto sockets = edorix::test::listeningSockets(kept);
  EXPECT_EQ(sockets.size(), 2u);
  EXPECT_TRUE(word->quit().ok());
  word.reset();

  EXPECT_TRUE(waitUntil([] { return officeChildren().empty(); }, 60s))
      << "the office that was idle too long is still a child of this process";
  for (const auto& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
}

// Past its idle time a kept office never serves again, even before the watchdog has ended
// it: each job after that time runs in an office of its own.
TEST_F(HardeningTest, AKeptOfficePastItsIdleTimeIsNeverHandedOutAgain) {
  OfficeSettings settings = testSettings();
  settings.keepIdleFor = 300ms;
  AutomationFactory& factory = own(settings);
  fs::copy_file(fixture("docling/unit_test_headers.docx"), m_docs / "report.docx");
  std::vector<pid_t> served;
  for (int job = 0; job < 3; ++job) {
    auto word = factory.createWord().value;
    auto document = word->documents().open(m_docs / "report.docx");
    ASSERT_TRUE(document.ok()) << document.call.message;
    served.push_back(officeOn(profiles()));
    EXPECT_TRUE(document.value->saveAs(m_out / "job.pdf", 17).ok());
    document.value.reset();
    EXPECT_TRUE(word->quit().ok());
    word.reset();
    // The kept office is past its idle time before the next job asks for one.
    const auto idle = Clock::now() + settings.keepIdleFor;
    waitUntil([&] { return Clock::now() >= idle; }, 10s, 10ms);
  }
  EXPECT_NE(served[0], served[1]);
  EXPECT_NE(served[1], served[2]);
  EXPECT_NE(served[0], served[2]);
}

}  // namespace
}  // namespace edorix::platform::office
