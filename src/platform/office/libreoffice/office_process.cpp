#include "platform/office/libreoffice/office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace edorix::platform::office {
namespace {

std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked child: only async-signal-safe calls until exec.
[[noreturn]] void execChild(char* const* argv, int devNull) {
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  // No descriptor of Edorix (another office's connection above all) may stay open
  // in the office, or that connection would never see its office end.
  close_range(3, ~0U, 0);
  execve(argv[0], argv, environ);
  _exit(127);
}

}  // namespace

OfficeProcess::~OfficeProcess() { killGroup(); }

bool OfficeProcess::start(const std::vector<std::string>& argv, std::string* error) {
  if (m_pid != 0) killGroup();
  auto pointers = argvPointers(argv);
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) {
    *error = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the starter ended before the signal was armed
    execChild(pointers.data(), devNull);
  }
  const int forkError = errno;
  close(devNull);
  if (pid < 0) {
    *error = std::string("cannot start the office: ") + std::strerror(forkError);
    return false;
  }
  setpgid(pid, pid);  // also from this side, so that the group exists before we use it
  m_pid = pid;
  return true;
}

bool OfficeProcess::hasExited(int* status) {
  if (m_pid == 0) return true;
  siginfo_t info{};
  if (waitid(P_PID, m_pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) {
    return false;
  }
  // Anything the office left in its group goes with it, before its id is released.
  killpg(m_pid, SIGKILL);
  int st = 0;
  while (waitpid(m_pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (status) *status = st;
  m_pid = 0;
  return true;
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!hasExited()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void OfficeProcess::killGroup() {
  if (m_pid == 0) return;
  killpg(m_pid, SIGKILL);
  while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  m_pid = 0;
}

bool startDetached(const std::vector<std::string>& argv, std::string* error) {
  auto pointers = argvPointers(argv);
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) {
    *error = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The middle child ends at once, so the office is reparented to init and is
    // never a zombie of Edorix.
    setsid();
    if (fork() == 0) execChild(pointers.data(), devNull);
    _exit(0);
  }
  const int forkError = errno;
  close(devNull);
  if (pid < 0) {
    *error = std::string("cannot start the office: ") + std::strerror(forkError);
    return false;
  }
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace edorix::platform::office
