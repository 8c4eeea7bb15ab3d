// An office that hangs or dies in the middle of a call: the call fails within its
// deadline, what the office held fails from then on, the next document gets a fresh
// office, and nothing of the old one is left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "office_fixture.h"
#include "support/child_process.h"
#include "support/pdf_fixture.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The names in a folder with their contents, to compare before and after.
std::map<std::string, std::string> listing(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = edorix::test::readFile(entry.path().string());
  }
  return files;
}

// Files below the office profiles that belong to documents: private copies and exports,
// which an office keeps in a folder "work" of its profile (only the part of the path below
// `profiles` counts: the profiles may themselves lie below a folder of that name).
std::vector<std::string> privateFiles(const std::string& profiles) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(profiles)) {
    const fs::path below = entry.path().lexically_relative(profiles);
    for (const auto& part : below.parent_path()) {
      if (part == "work") {
        found.push_back(entry.path());
        break;
      }
    }
  }
  return found;
}

// True once every thread of the process `pid` has stopped, or the process has gone.
bool allThreadsStopped(pid_t pid) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    // pid (name) state ...: the name may hold blanks and parentheses, the state follows
    // the last ')'.
    const std::string stat = edorix::test::readFile(task.path() / "stat");
    const auto end = stat.rfind(')');
    if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'T' &&
        stat[end + 2] != 't')
      return false;
  }
  return true;
}

// An opened document reduced to what these tests do with it.
struct Opened {
  CallResult open;
  std::function<CallResult(const std::string& pdf)> toPdf;
  std::function<CallResult()> close;
};
using Opener = std::function<Opened(const std::string& path)>;

Opener workbooks(ExcelApplication& excel) {
  return [&excel](const std::string& path) {
    auto book = excel.workbooks().open(path);
    std::shared_ptr<ExcelWorkbook> held = std::move(book.value);
    return Opened{book.call,
                  [held](const std::string& pdf) {
                    ExportAsFixedFormatArgs args;
                    args.fileName = pdf;
                    return held->exportAsFixedFormat(args);
                  },
                  [held] { return held->close(false); }};
  };
}

Opener documents(WordApplication& word) {
  return [&word](const std::string& path) {
    auto document = word.documents().open(path);
    std::shared_ptr<WordDocument> held = std::move(document.value);
    return Opened{document.call, [held](const std::string& pdf) { return held->saveAs(pdf, 17); },
                  [held] { return held->close(false); }};
  };
}

// Kills the office while the next call is in progress: the office is stopped, so that it
// blocks the call, and killed once that call's request lies unread at it. What lies unread
// is counted only once every thread of the office has stopped: a thread still running
// could read what was there before, and the call's request would then not show.
class KillDuringNextCall {
 public:
  explicit KillDuringNextCall(pid_t office) : m_office(office) {
    if (kill(office, SIGSTOP) != 0 ||
        !edorix::test::waitUntil([office] { return allThreadsStopped(office); },
                                 std::chrono::seconds(30), std::chrono::milliseconds(1)))
      return;
    m_unreadBefore = edorix::test::unreadBytesSentTo(office);
    m_killer = std::thread([this] {
      while (!m_returned && edorix::test::unreadBytesSentTo(m_office) <= m_unreadBefore) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!m_returned) {
        m_killedDuringCall = true;
        kill(m_office, SIGKILL);
      }
    });
  }
  ~KillDuringNextCall() { killedDuringCall(); }
  KillDuringNextCall(const KillDuringNextCall&) = delete;
  KillDuringNextCall& operator=(const KillDuringNextCall&) = delete;
  // Call after the call has returned: true when the kill landed during it.
  bool killedDuringCall() {
    m_returned = true;
    if (m_killer.joinable()) m_killer.join();
    return m_killedDuringCall;
  }
  bool connected() const { return m_unreadBefore >= 0; }

 private:
  pid_t m_office;
  long m_unreadBefore = -1;
  std::atomic<bool> m_returned{false};
  std::atomic<bool> m_killedDuringCall{false};
  std::thread m_killer;
};

class OfficeFailureTest : public OfficeFixture {
 protected:
  // Ends a program abruptly (a crash, no destructor) while its office, jailed or not, has a
  // presentation open; then starts an office on the same profiles.
  void crashWithAnOfficeThenStartAgain(bool jailed);

  // The only office running for this test.
  pid_t office() {
    const auto offices = edorix::test::processesMentioning(profiles());
    EXPECT_EQ(offices.size(), 1u);
    return offices.empty() ? 0 : offices[0];
  }

  // Kills the office during the export of one document; the next document of the same
  // kind, through the same application object, converts in a fresh office.
  void killDuringExportThenConvertTheNext(const Opener& open, const std::string& document) {
    const std::string extension = fs::path(document).extension();
    fs::copy_file(fixture(document), m_docs / ("first" + extension));
    // The output folder already holds an earlier PDF of that name: it stays as it was.
    edorix::test::writeFile(m_out / "first.pdf", "an earlier PDF");
    Opened first = open(m_docs / ("first" + extension));
    ASSERT_TRUE(first.open.ok()) << first.open.message;
    const pid_t killed = office();
    // Its pipes: the one Edorix connects through, and the one for a second start; in the
    // jail, where they go with it, and this machine's link to the first.
    auto sockets = edorix::test::listeningSockets(killed);
    ASSERT_EQ(sockets.size(), 2u);
    sockets.push_back(edorix::test::officePipeSocket(killed));
    const auto outputBefore = listing(m_out.path());

    KillDuringNextCall killer(killed);
    ASSERT_TRUE(killer.connected()) << "no connection to the office found";
    const auto start = Clock::now();
    const CallResult exported = first.toPdf(m_out / "first.pdf");
    const auto took = Clock::now() - start;
    EXPECT_TRUE(killer.killedDuringCall());
    EXPECT_EQ(exported.status, CallStatus::OfficeGone) << exported.message;
    EXPECT_LT(took, std::chrono::seconds(20));  // well before the export's deadline

    EXPECT_EQ(listing(m_out.path()), outputBefore);
    EXPECT_EQ(listing(m_docs.path()).size(), 1u);  // no lock file beside the document
    for (const auto& socket : sockets)
      EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket;
    EXPECT_EQ(privateFiles(profiles()), std::vector<std::string>{});
    EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
    // What the dead office held stays dead.
    EXPECT_EQ(first.toPdf(m_out / "again.pdf").status, CallStatus::OfficeGone);
    EXPECT_EQ(first.close().status, CallStatus::OfficeGone);

    Opened next = open(fixture(document));
    ASSERT_TRUE(next.open.ok()) << next.open.message;
    const CallResult converted = next.toPdf(m_out / "next.pdf");
    ASSERT_TRUE(converted.ok()) << converted.message;
    EXPECT_FALSE(edorix::test::readPdfPages(m_out / "next.pdf").empty());
    EXPECT_NE(office(), killed);
  }

  TempDir m_docs;
};

TEST_F(OfficeFailureTest, AWorkbookExportKilledLeavesNothingAndTheNextWorkbookConverts) {
  auto excel = factory().createExcel();
  ASSERT_TRUE(excel.ok());
  killDuringExportThenConvertTheNext(workbooks(*excel.value), "poi/56278.xlsx");
  EXPECT_TRUE(excel.value->quit().ok());
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
}

TEST_F(OfficeFailureTest, ADocumentExportKilledLeavesNothingAndTheNextDocumentConverts) {
  auto word = factory().createWord();
  ASSERT_TRUE(word.ok());
  killDuringExportThenConvertTheNext(documents(*word.value), "docling/unit_test_headers.docx");
}

// With the deadlines scaled down to a tenth, a small call on a hung office fails after its
// 3 s instead of 30 s, and the office that hung is replaced for the next workbook.
TEST_F(OfficeFailureTest, AHungOfficeFailsTheCallAtItsScaledDeadline) {
  auto excel = factory(0.1).createExcel();
  ASSERT_TRUE(excel.ok());
  fs::copy_file(fixture("poi/56278.xlsx"), m_docs / "book.xlsx");
  auto book = excel.value->workbooks().open(m_docs / "book.xlsx");
  ASSERT_TRUE(book.ok()) << book.call.message;
  const pid_t hung = office();
  ASSERT_EQ(kill(hung, SIGSTOP), 0);
  const auto start = Clock::now();
  const auto count = book.value->sheets().count();
  const auto took = Clock::now() - start;
  EXPECT_EQ(count.call.status, CallStatus::TimedOut) << count.call.message;
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_LT(took, std::chrono::seconds(15));
  // The office was ended: what it held fails at once.
  const auto next = Clock::now();
  EXPECT_EQ(book.value->sheets().item(1).call.status, CallStatus::OfficeGone);
  EXPECT_LT(Clock::now() - next, std::chrono::seconds(1));
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  EXPECT_EQ(listing(m_docs.path()).size(), 1u);
  // The next workbook gets a fresh office.
  auto again = excel.value->workbooks().open(m_docs / "book.xlsx");
  ASSERT_TRUE(again.ok()) << again.call.message;
  EXPECT_EQ(again.value->sheets().count().value, 10);
}

TEST_F(OfficeFailureTest, AnOfficeThatDiesBetweenCallsIsReplacedByTheNextOpen) {
  auto word = factory().createWord();
  ASSERT_TRUE(word.ok());
  auto document = word.value->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok());
  ASSERT_GT(edorix::test::signalProcessesMentioning(profiles(), SIGKILL), 0);
  EXPECT_EQ(document.value->saveAs(m_out / "doc.pdf", 17).status, CallStatus::OfficeGone);
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  auto next = word.value->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(next.ok()) << next.call.message;
  EXPECT_TRUE(next.value->saveAs(m_out / "doc.pdf", 17).ok());
  EXPECT_EQ(document.value->saveAs(m_out / "doc.pdf", 17).status, CallStatus::OfficeGone);
}

// An office that ends at once, or never answers, fails the call that needed it in time.
TEST_F(OfficeFailureTest, AnOfficeThatCannotStartFailsInTime) {
  const std::string real = OfficeSettings::defaultProgramFolder();
  for (const char* script : {"#!/bin/sh\nexit 1\n", "#!/bin/sh\nwhile :; do sleep 1; done\n"}) {
    // The office's program folder, but with an office that does not work.
    TempDir folder;
    for (const auto& entry : fs::directory_iterator(real)) {
      if (entry.path().filename() == "soffice.bin") continue;
      fs::create_symlink(entry.path(), folder / entry.path().filename().string());
    }
    edorix::test::writeFile(folder / "soffice.bin", script);
    fs::permissions(folder / "soffice.bin", fs::perms::owner_all);
    OfficeSettings settings;
    settings.programFolder = folder.path();
    settings.profileRoot = profiles();
    settings.startTimeout = std::chrono::seconds(3);
    auto excel = createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>())
                     ->createExcel()
                     .value;
    const auto start = Clock::now();
    const auto book = excel->workbooks().open(fixture("poi/56278.xlsx"));
    EXPECT_EQ(book.call.status, CallStatus::Unavailable) << book.call.message;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  }
}

// What of a document's files stands in the profiles below `root`: the entries of each
// slot's work/ and tmp/ folders.
std::vector<std::string> documentLeftovers(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& slot : fs::directory_iterator(root, ec)) {
    for (const char* folder : {"work", "tmp"}) {
      for (const auto& entry : fs::directory_iterator(slot.path() / folder, ec))
        found.push_back(entry.path().string());
    }
  }
  return found;
}

// Edorix ending abruptly (a crash, no destructor) takes its hidden office with it. In its
// jail the office's temporary files and the copy of its document go with it at once; what
// an office without a jail leaves (its temporary and work folders, its socket files) goes
// once the next Edorix starts an office there.
void OfficeFailureTest::crashWithAnOfficeThenStartAgain(bool jailed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    // The child that runs the statement runs this test again from the start; it inherits
    // this folder through the environment and keeps it, so its office is the one checked
    // here. Its own folders it removes itself, as it ends without destructors.
    TempDir root;
    setenv("EDORIX_TEST_PROFILE_ROOT", root.path().c_str(), 0);
    EXPECT_EXIT(
        {
          std::error_code ec;
          for (const std::string& own : {root.path(), profiles(), m_out.path(), m_docs.path()}) {
            fs::remove_all(own, ec);
          }
          const std::string kept = std::getenv("EDORIX_TEST_PROFILE_ROOT");
          OfficeSettings settings;
          settings.profileRoot = kept;
          settings.jailProgram = jailed ? "/usr/bin/bwrap" : "";
          const auto office =
              createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>());
          auto powerpoint = office->createPowerPoint().value;
          const bool opened =
              powerpoint->presentations().open(fixture("docling/powerpoint_sample.pptx")).ok();
          // The socket files on this machine's side: the office's own (without a jail) or
          // the link to the one in its jail.
          std::string sockets;
          for (const pid_t pid : edorix::test::processesMentioning(kept)) {
            sockets += edorix::test::officePipeSocket(pid) + "\n";
            for (const auto& socket : edorix::test::listeningSockets(pid)) sockets += socket + "\n";
          }
          edorix::test::writeFile(kept + "/sockets", sockets);
          std::_Exit(opened ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("EDORIX_TEST_PROFILE_ROOT");
    EXPECT_FALSE(fs::is_empty(root.path())) << "the office had its profile elsewhere";
    EXPECT_TRUE(edorix::test::waitUntil(
        [&] { return edorix::test::processesMentioning(root.path()).empty(); },
        std::chrono::seconds(10)));
    if (jailed) {
      EXPECT_THAT(documentLeftovers(root.path()), ::testing::IsEmpty());
    } else {
      EXPECT_THAT(documentLeftovers(root.path()), ::testing::Not(::testing::IsEmpty()))
          << "nothing to see cleared";
    }

    std::vector<std::string> left;
    std::istringstream lines(edorix::test::readFile(root / "sockets"));
    for (std::string line; std::getline(lines, line);) {
      if (fs::exists(fs::symlink_status(line))) left.push_back(line);
    }
    EXPECT_FALSE(left.empty()) << "the crashed office's sockets";
    OfficeSettings settings;
    settings.profileRoot = root.path();
    settings.jailProgram = jailed ? "/usr/bin/bwrap" : "";
    auto excel = createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>())
                     ->createExcel()
                     .value;
    ASSERT_TRUE(excel->workbooks().open(fixture("poi/56278.xlsx")).ok());
    EXPECT_TRUE(excel->quit().ok());
    for (const auto& socket : left) EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket;
    EXPECT_THAT(documentLeftovers(root.path()), ::testing::IsEmpty());
  }
}

TEST_F(OfficeFailureTest, TheJailedOfficeEndsWithTheProgramAndLeavesNothing) {
  crashWithAnOfficeThenStartAgain(true);
}

TEST_F(OfficeFailureTest, AnOfficeWithoutAJailEndsWithTheProgramItsLeftoversGoNextTime) {
  crashWithAnOfficeThenStartAgain(false);
}

}  // namespace
}  // namespace edorix::platform::office
