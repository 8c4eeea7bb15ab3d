// An office that hangs or dies in the middle of a call: the call fails within its
// deadline, later calls fail at once, and nothing is left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "office_fixture.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
using Clock = std::chrono::steady_clock;

class OfficeFailureTest : public OfficeFixture {
 protected:
  // A workbook opened from a copy in a folder of its own, to see what lands beside it.
  std::unique_ptr<ExcelWorkbook> openCopy(ExcelApplication& excel) {
    std::filesystem::copy_file(fixture("poi/56278.xlsx"), m_docs / "book.xlsx");
    auto book = excel.workbooks().open(m_docs / "book.xlsx");
    EXPECT_TRUE(book.ok()) << book.call.message;
    return std::move(book.value);
  }

  void expectNothingLeftBehind() {
    EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_docs.path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"book.xlsx"});  // no lock file
  }

  TempDir m_docs;
};

TEST_F(OfficeFailureTest, AHungOfficeFailsTheCallAtItsDeadline) {
  auto excel = factory(std::chrono::seconds(3)).createExcel();
  ASSERT_TRUE(excel.ok());
  auto book = openCopy(*excel.value);
  ASSERT_TRUE(book);
  ASSERT_GT(edorix::test::signalProcessesMentioning(profiles(), SIGSTOP), 0);
  const auto start = Clock::now();
  const auto count = book->sheets().count();
  const auto took = Clock::now() - start;
  EXPECT_EQ(count.call.status, CallStatus::TimedOut) << count.call.message;
  EXPECT_LT(took, std::chrono::seconds(20));
  // The office was ended: what follows fails at once.
  const auto next = Clock::now();
  EXPECT_EQ(book->sheets().item(1).call.status, CallStatus::OfficeGone);
  EXPECT_EQ(excel.value->workbooks().open(m_docs / "book.xlsx").call.status,
            CallStatus::OfficeGone);
  EXPECT_LT(Clock::now() - next, std::chrono::seconds(1));
  expectNothingLeftBehind();
}

TEST_F(OfficeFailureTest, AnOfficeKilledDuringACallFailsItAtOnce) {
  auto excel = factory(std::chrono::seconds(60)).createExcel();
  ASSERT_TRUE(excel.ok());
  auto book = openCopy(*excel.value);
  ASSERT_TRUE(book);
  // Stopped, the office blocks the next call. It is killed once that call's request lies
  // unread at the office, so the kill lands while the call is in progress.
  const auto offices = edorix::test::processesMentioning(profiles());
  ASSERT_EQ(offices.size(), 1u);
  ASSERT_EQ(kill(offices[0], SIGSTOP), 0);
  const long unreadBefore = edorix::test::unreadBytesSentTo(offices[0]);
  ASSERT_GE(unreadBefore, 0) << "no connection to the office found";
  std::atomic<bool> returned{false};
  std::atomic<bool> killedDuringCall{false};
  std::thread killer([&] {
    while (!returned && edorix::test::unreadBytesSentTo(offices[0]) <= unreadBefore) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!returned) {
      killedDuringCall = true;
      kill(offices[0], SIGKILL);
    }
  });
  ExportAsFixedFormatArgs args;
  args.fileName = m_out / "book.pdf";
  const auto start = Clock::now();
  const CallResult exported = book->exportAsFixedFormat(args);
  const auto took = Clock::now() - start;
  returned = true;
  killer.join();
  EXPECT_TRUE(killedDuringCall);
  EXPECT_EQ(exported.status, CallStatus::OfficeGone) << exported.message;
  EXPECT_LT(took, std::chrono::seconds(20));  // well before the 60 s deadline
  EXPECT_FALSE(std::filesystem::exists(m_out / "book.pdf"));
  EXPECT_EQ(book->close(false).status, CallStatus::OfficeGone);
  EXPECT_TRUE(excel.value->quit().ok());  // the instance has ended either way
  expectNothingLeftBehind();
}

TEST_F(OfficeFailureTest, AnOfficeThatDiesBetweenCallsFailsTheNextCall) {
  auto word = factory().createWord();
  ASSERT_TRUE(word.ok());
  auto document = word.value->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok());
  ASSERT_GT(edorix::test::signalProcessesMentioning(profiles(), SIGKILL), 0);
  EXPECT_EQ(document.value->saveAs(m_out / "doc.pdf", 17).status, CallStatus::OfficeGone);
  EXPECT_EQ(word.value->documents().open(fixture("docling/unit_test_headers.docx")).call.status,
            CallStatus::OfficeGone);
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
}

// An office that ends at once, or never answers, fails the call that needed it in time.
TEST_F(OfficeFailureTest, AnOfficeThatCannotStartFailsInTime) {
  const std::string real = OfficeSettings::defaultProgramFolder();
  for (const char* script : {"#!/bin/sh\nexit 1\n", "#!/bin/sh\nwhile :; do sleep 1; done\n"}) {
    // The office's program folder, but with an office that does not work.
    TempDir folder;
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
      if (entry.path().filename() == "soffice.bin") continue;
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename().string());
    }
    edorix::test::writeFile(folder / "soffice.bin", script);
    std::filesystem::permissions(folder / "soffice.bin", std::filesystem::perms::owner_all);
    OfficeSettings settings;
    settings.programFolder = folder.path();
    settings.profileRoot = profiles();
    settings.startTimeout = std::chrono::seconds(3);
    auto excel = createLibreOfficeAutomation(settings)->createExcel().value;
    const auto start = Clock::now();
    const auto book = excel->workbooks().open(fixture("poi/56278.xlsx"));
    EXPECT_EQ(book.call.status, CallStatus::Unavailable) << book.call.message;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  }
}

// Edorix ending abruptly (a crash, no destructor) takes its hidden office with it.
TEST_F(OfficeFailureTest, TheOfficeEndsWithTheProgramEvenWithoutCleanup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child that runs the statement runs this test again from the start; it inherits
  // this folder through the environment and keeps it, so its office is the one checked
  // here. Its own folders it removes itself, as it ends without destructors.
  TempDir root;
  setenv("EDORIX_TEST_PROFILE_ROOT", root.path().c_str(), 0);
  EXPECT_EXIT(
      {
        std::error_code ec;
        for (const std::string& own : {root.path(), profiles(), m_out.path(), m_docs.path()}) {
          std::filesystem::remove_all(own, ec);
        }
        OfficeSettings settings;
        settings.profileRoot = std::getenv("EDORIX_TEST_PROFILE_ROOT");
        const auto office = createLibreOfficeAutomation(settings);
        auto powerpoint = office->createPowerPoint().value;
        const bool opened =
            powerpoint->presentations().open(fixture("docling/powerpoint_sample.pptx")).ok();
        std::_Exit(opened ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("EDORIX_TEST_PROFILE_ROOT");
  EXPECT_FALSE(std::filesystem::is_empty(root.path())) << "the office had its profile elsewhere";
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!edorix::test::processesMentioning(root.path()).empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(edorix::test::processesMentioning(root.path()).empty());
}

}  // namespace
}  // namespace edorix::platform::office
