// A factory that keeps its hidden office running while idle: a repeat job a moment later
// finds it started, it ends once idle too long, on demand, and with the factory, and it
// keeps no document that its caller let go of.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "office_fixture.h"
#include "support/child_process.h"

namespace edorix::platform::office {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using edorix::test::waitUntil;

// The files below `folder` with the extension `extension` that the process `pid` has
// open, a removed one included (a private copy keeps only its document's extension).
std::vector<std::string> filesOpen(pid_t pid, const std::string& folder,
                                   const std::string& extension) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(entry.path(), ec).string();
    const std::string removed = " (deleted)";
    if (target.size() > removed.size() && target.ends_with(removed))
      target.resize(target.size() - removed.size());
    if (!ec && target.rfind(folder + "/", 0) == 0 && fs::path(target).extension() == extension) {
      found.push_back(target);
    }
  }
  return found;
}

class KeepIdleTest : public OfficeFixture {
 protected:
  void TearDown() override {
    m_keeping.reset();
    OfficeFixture::TearDown();
  }

  // The factory of this test, keeping its idle office for `idle`.
  AutomationFactory& keeping(std::chrono::milliseconds idle) {
    OfficeSettings settings;
    settings.profileRoot = profiles();
    settings.keepIdleFor = idle;
    m_keeping = createLibreOfficeAutomation(settings, std::make_shared<CupsPrinters>());
    return *m_keeping;
  }

  // The offices of this test that run now.
  static std::vector<pid_t> offices() { return edorix::test::processesMentioning(profiles()); }

  // One short job: a Word document to PDF, then Quit; the office that served it.
  pid_t convertOnce(AutomationFactory& factory) {
    auto word = factory.createWord();
    EXPECT_TRUE(word.ok()) << word.call.message;
    if (!word.ok()) return 0;
    auto document = word.value->documents().open(fixture("docling/unit_test_headers.docx"));
    EXPECT_TRUE(document.ok()) << document.call.message;
    if (!document.ok()) return 0;
    EXPECT_TRUE(document.value->saveAs(m_out / "job.pdf", 17).ok());
    const auto serving = offices();
    EXPECT_EQ(serving.size(), 1u);
    EXPECT_TRUE(document.value->close(false).ok());
    EXPECT_TRUE(word.value->quit().ok());
    return serving.empty() ? 0 : serving[0];
  }

  std::unique_ptr<AutomationFactory> m_keeping;
};

TEST_F(KeepIdleTest, TheNextJobFindsTheOfficeRunningUntilItWasIdleTooLong) {
  AutomationFactory& factory = keeping(2s);
  const pid_t first = convertOnce(factory);
  ASSERT_NE(first, 0);
  EXPECT_EQ(offices(), std::vector<pid_t>{first}) << "the office ended with the job";
  EXPECT_EQ(convertOnce(factory), first) << "the second job started an office of its own";
  const std::string pipe = edorix::test::officePipeSocket(first);
  ASSERT_FALSE(pipe.empty());

  EXPECT_TRUE(waitUntil([] { return offices().empty(); }, 60s)) << "the idle office still runs";
  // The next job starts a fresh office, and nothing of the old one is left.
  const pid_t next = convertOnce(factory);
  EXPECT_NE(next, 0);
  EXPECT_NE(next, first);
  EXPECT_FALSE(fs::exists(pipe)) << pipe;
}

TEST_F(KeepIdleTest, ReleasingTheIdleOfficeEndsOnlyAnOfficeNobodyHolds) {
  AutomationFactory& factory = keeping(10min);
  auto word = factory.createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  const auto running = offices();
  ASSERT_EQ(running.size(), 1u);
  const std::string pipe = edorix::test::officePipeSocket(running[0]);

  // In use: the office and its document stay.
  factory.releaseIdleOffice();
  EXPECT_EQ(offices(), running);
  EXPECT_TRUE(document.value->saveAs(m_out / "in use.pdf", 17).ok());
  EXPECT_TRUE(word->quit().ok());
  document.value.reset();
  word.reset();
  EXPECT_EQ(offices(), running) << "the office was not kept";

  // Idle: it ends at once, and the next job starts a fresh one.
  factory.releaseIdleOffice();
  EXPECT_TRUE(offices().empty());
  EXPECT_FALSE(fs::exists(pipe)) << pipe;
  const pid_t next = convertOnce(factory);
  EXPECT_NE(next, 0);
  EXPECT_NE(next, running[0]);
}

TEST_F(KeepIdleTest, DestroyingTheFactoryEndsTheKeptOffice) {
  const pid_t kept = convertOnce(keeping(10min));
  ASSERT_NE(kept, 0);
  const auto sockets = edorix::test::listeningSockets(kept);
  EXPECT_FALSE(sockets.empty());
  ASSERT_EQ(offices(), std::vector<pid_t>{kept});
  m_keeping.reset();
  EXPECT_TRUE(offices().empty());
  for (const std::string& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
}

// As the job uses them: each presentation is let go of after its PDF while the office
// lives on for the others and for the next job; the office keeps none of them open.
TEST_F(KeepIdleTest, PresentationsLetGoOfAreClosedInTheOffice) {
  AutomationFactory& factory = keeping(10min);
  auto word = factory.createWord().value;
  auto document = word->documents().open(fixture("docling/unit_test_headers.docx"));
  ASSERT_TRUE(document.ok()) << document.call.message;
  const auto running = offices();
  ASSERT_EQ(running.size(), 1u);
  for (const char* name : {"docling/powerpoint_sample.pptx", "tika/testPPT_various2.pptx"}) {
    auto powerpoint = factory.createPowerPoint().value;
    auto presentation = powerpoint->presentations().open(fixture(name));
    ASSERT_TRUE(presentation.ok()) << presentation.call.message;
    EXPECT_TRUE(presentation.value->saveAs(m_out / "slides.pdf", 32).ok());
    const std::string file = fs::path(name).extension();
    // Anywhere: the private copy is in the office's jail.
    EXPECT_FALSE(filesOpen(running[0], "", file).empty()) << "not seen open: " << name;
    presentation.value.reset();
    EXPECT_TRUE(filesOpen(running[0], "", file).empty()) << name << " is still open";
  }
  EXPECT_TRUE(word->quit().ok());
  EXPECT_EQ(offices(), running);
}

}  // namespace
}  // namespace edorix::platform::office
