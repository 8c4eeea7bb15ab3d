/*
 * Starts programs for tests and collects what they leave. runProgram sends a command's output and
 * errors to files in a temporary folder, waits for it and reads both files back. SleepingChild
 * starts a long sleep and uses m_reaped so that the destructor kills and waits only for a child
 * not yet reaped.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace edorix::test {

namespace {
constexpr uid_t kNobody = 65534;
}

// `args` is taken by value so that data() gives the mutable char* argv needs, valid until the call
// returns.
ProgramRun runProgram(std::vector<std::string> args) {
  const TempDir dir;
  const std::string outputFile = dir / "output.txt";
  const std::string errorFile = dir / "errors.txt";
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    // Retries only when a signal interrupts the wait. A failed spawn leaves status at -1, and a
    // signal death fails WIFEXITED; both end up as -1.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = readFile(outputFile);
  run.errors = readFile(errorFile);
  return run;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is checked before the deadline, so it still counts when it holds on the last
  // check; the wait can overrun by up to one interval.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

SleepingChild::SleepingChild(const std::string& program, const std::string& argv0, bool asNobody) {
  std::string first = argv0;
  std::string seconds = "60";
  char* argv[] = {first.data(), seconds.data(), nullptr};
  if (!asNobody) {
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    return;
  }
  m_pid = fork();
  if (m_pid == 0) {
    // setuid comes last because a process that has dropped its user id can no longer change its
    // groups. Exit 126 marks a failed drop and 127 a failed execve.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    execve(program.c_str(), argv, environ);
    _exit(127);
  }
}

SleepingChild::~SleepingChild() {
  if (m_pid > 0 && !m_reaped) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

bool SleepingChild::running() {
  if (m_reaped) return false;
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // Any nonzero result, an error included, counts as ended.
  if (done == 0) return true;
  m_reaped = true;
  return false;
}

int SleepingChild::reap() {
  int status = 0;
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_reaped = true;
  return status;
}

}  // namespace edorix::test
