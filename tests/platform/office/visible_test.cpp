// Opening a workbook for the user: a real spreadsheet window that stays after Edorix
// lets go of it. Runs on a private X server (Xvfb) when there is one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "office_fixture.h"
#include "support/child_process.h"

extern char** environ;

namespace edorix::platform::office {
namespace {

// A private X server on a free display, ended with the object. Like a user's display it
// stays as it is when its last client goes (-noreset): the office opens and closes a
// first connection while starting, and a server that reset then would turn the office's
// next connection away.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen",  "0",
                          "1024x768x24",   "-nolisten",  "tcp", "-noreset", nullptr};
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      m_pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char number[16] = {};
    if (m_pid && read(fds[0], number, sizeof number - 1) > 0) {
      m_display = ":" + std::to_string(std::atoi(number));
    }
    close(fds[0]);
  }
  ~XServer() {
    if (m_pid) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

// The names of the windows on the display.
std::string windowTree() {
  const edorix::test::TempDir dir;
  const std::string out = dir / "tree.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"xwininfo", "-root", "-tree", nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    waitpid(pid, nullptr, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return edorix::test::readFile(out);
}

class VisibleExcelTest : public OfficeFixture {
 protected:
  void TearDown() override {
    closeTheOffice();
    OfficeFixture::TearDown();
  }

  // The window stays with the user; here the test plays the user and closes it (before
  // its X server goes, which would end the office first), and removes the socket files
  // that a killed office leaves.
  void closeTheOffice() {
    std::vector<std::string> sockets;
    for (const pid_t office : edorix::test::processesMentioning(profiles())) {
      for (const auto& socket : edorix::test::listeningSockets(office)) sockets.push_back(socket);
    }
    edorix::test::signalProcessesMentioning(profiles(), SIGKILL);
    edorix::test::waitUntil(
        [this] { return edorix::test::processesMentioning(profiles()).empty(); },
        std::chrono::seconds(10));
    for (const auto& socket : sockets) std::filesystem::remove(socket);
  }
};

TEST_F(VisibleExcelTest, WithoutADisplayTheWorkbookDoesNotOpen) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  auto excel = factory().createExcel("excel.application").value;
  ASSERT_TRUE(excel->setVisible(true).ok());
  const auto book = excel->workbooks().open(fixture("poi/56278.xlsx"), WorkbookOpenArgs{{}, false});
  EXPECT_EQ(book.call.status, CallStatus::Unavailable);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(VisibleExcelTest, OpensAWindowThatStaysWithTheUser) {
  const XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb to show a window on";
  if (access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "no xwininfo to find the window";
  setenv("DISPLAY", server.display().c_str(), 1);
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), m_out / "quarterly rates.xlsx");
  {
    auto excel = factory().createExcel("excel.application").value;
    ASSERT_TRUE(excel->setVisible(true).ok());
    const auto book =
        excel->workbooks().open(m_out / "quarterly rates.xlsx", WorkbookOpenArgs{{}, false});
    ASSERT_TRUE(book.ok()) << book.call.message;
    EXPECT_FALSE(excel->setVisible(false).ok());  // the office is already shown
  }
  // Edorix has let go: the window is still there.
  std::string tree;
  edorix::test::waitUntil(
      [&] {
        tree = windowTree();
        return tree.find("quarterly rates") != std::string::npos;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(200));
  EXPECT_NE(tree.find("quarterly rates"), std::string::npos) << tree;
  const auto offices = edorix::test::processesMentioning(profiles() + "/visible");
  EXPECT_FALSE(edorix::test::processesMentioning(profiles()).empty());
  // A second workbook joins the office that is already shown.
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), m_out / "second book.xlsx");
  auto excel = factory().createExcel("excel.application").value;
  ASSERT_TRUE(excel->setVisible(true).ok());
  const auto second =
      excel->workbooks().open(m_out / "second book.xlsx", WorkbookOpenArgs{{}, false});
  ASSERT_TRUE(second.ok()) << second.call.message;
  EXPECT_EQ(edorix::test::processesMentioning(profiles() + "/visible").size(), offices.size());
  closeTheOffice();
  unsetenv("DISPLAY");
}

}  // namespace
}  // namespace edorix::platform::office
