// Listing and ending processes through /proc, on child processes the test starts.
#include "platform/processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/child_process.h"

namespace edorix::platform {

void PrintTo(const ProcessInfo& process, std::ostream* out) {
  *out << process.pid << " \"" << process.executable << "\" \"" << process.command << '"';
}

namespace {

using ::testing::Contains;
using ::testing::Field;
using ::testing::Not;

constexpr const char* kSleep = "/usr/bin/sleep";

// A `sleep 60` running under the first argument `argv0`.
class Child : public edorix::test::SleepingChild {
 public:
  explicit Child(const std::string& argv0) : SleepingChild(kSleep, argv0) {}
};

TEST(ProcessNames, ProgramFileAndFirstArgumentGiveTheirBaseNames) {
  const std::pair<const char*, const char*> executables[] = {
      {"/usr/bin/sleep", "sleep"},
      {"/opt/tarnwell/tarnwellzhan.exe", "tarnwellzhan.exe"},
      {"/opt/app/bin/app (deleted)", "app"},  // replaced by an update while running
      {"/usr/lib/wine/wine64-preloader", "wine64-preloader"},
      {"", ""},
  };
  for (const auto& [target, name] : executables) EXPECT_EQ(executableName(target), name) << target;

  using namespace std::string_literals;
  const std::pair<std::string, const char*> commands[] = {
      {"sleep\0"s
       "60\0"s,
       "sleep"},
      {"/usr/bin/sleep\0"s
       "60\0"s,
       "sleep"},
      {"C:\\Program Files\\Tarnwell\\TarnwellZhan.EXE\0"s, "TarnwellZhan.EXE"},  // under Wine
      {"Z:\\opt/mixed\\x/tool.exe\0"s
       "/a/b\0"s,
       "tool.exe"},
      {"tarnwellzhan.exe"s, "tarnwellzhan.exe"},  // no closing NUL
      {""s, ""},                                  // a kernel thread or an ended process
      {"\0"s
       "second\0"s,
       ""},
  };
  for (const auto& [cmdline, name] : commands) EXPECT_EQ(commandName(cmdline), name) << cmdline;
}

TEST(ProcProcesses, ListsTheUsersProcessesWithTheirNamesInIdOrder) {
  Child child("C:\\Tools\\TarnwellZhan.EXE");
  ASSERT_GT(child.pid(), 0);
  ProcProcesses processes;
  const auto list = processes.list();
  EXPECT_THAT(list, Contains(ProcessInfo{child.pid(), "sleep", "TarnwellZhan.EXE"}));
  EXPECT_THAT(list, Contains(Field(&ProcessInfo::pid, getpid())));
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

TEST(ProcProcesses, EndingAskesTheProcessToEndAndItLeavesTheList) {
  Child child("tarnwellzhan.exe");
  ASSERT_GT(child.pid(), 0);
  ProcProcesses processes;
  const EndResult ended = processes.end(child.pid());
  EXPECT_TRUE(ended.ok()) << ended.message;
  // Ended but not yet reaped: no longer a running process.
  EXPECT_THAT(processes.list(), Not(Contains(Field(&ProcessInfo::pid, child.pid()))));
  const int status = child.reap();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(processes.end(child.pid()).status, EndStatus::NotFound);
}

TEST(ProcProcesses, AProcessThatIgnoresTheRequestIsKilledAfterTheWait) {
  // A signal ignored here stays ignored in the program the child runs.
  signal(SIGTERM, SIG_IGN);
  Child child("stubborn");
  signal(SIGTERM, SIG_DFL);
  ASSERT_GT(child.pid(), 0);
  const EndResult ended = ProcProcesses(std::chrono::milliseconds(50)).end(child.pid());
  EXPECT_TRUE(ended.ok()) << ended.message;
  const int status = child.reap();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(ProcProcesses, NoSuchProcessIsReported) {
  ProcProcesses processes;
  EXPECT_EQ(processes.end(0).status, EndStatus::NotFound);
  EXPECT_EQ(processes.end(-1).status, EndStatus::NotFound);
}

}  // namespace
}  // namespace edorix::platform
