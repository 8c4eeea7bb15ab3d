#include "platform/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/fs.h"

namespace edorix::platform {
namespace {

constexpr auto kKillWait = std::chrono::milliseconds(2000);
constexpr std::string_view kDeletedMark = " (deleted)";

// The state letter of /proc/PID/stat ('R', 'S', 'Z', ...); 0 when the process is gone.
char processState(int pid) {
  const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
  // "pid (name) S ...": the name may itself hold blanks and parentheses.
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

bool hasEnded(int pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// The system calls themselves: the C library's declarations of this release lack C
// linkage and cannot be linked from C++.
int openPidfd(int pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int sendToPidfd(int fd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
}

std::string errorText(int error) { return std::strerror(error); }

EndResult signalFailure(int pid, int error) {
  const std::string what = "process " + std::to_string(pid) + ": ";
  if (error == ESRCH) return {EndStatus::NotFound, what + "no such process"};
  if (error == EPERM) return {EndStatus::NotPermitted, what + "not permitted"};
  return {EndStatus::Failed, what + errorText(error)};
}

// Sends signals to one process and waits for it to end. A pidfd keeps the process
// itself in hand, so that an id reused in the meantime is never signalled; where
// the system has no pidfd, the id is signalled and /proc watched.
class ProcessHandle {
 public:
  explicit ProcessHandle(int pid) : m_pid(pid), m_fd(openPidfd(pid)) {
    if (m_fd < 0) m_openError = errno;
  }
  ~ProcessHandle() {
    if (m_fd >= 0) close(m_fd);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  // 0, or the errno of a failed signal.
  int signal(int number) {
    if (m_fd >= 0) return sendToPidfd(m_fd, number) == 0 ? 0 : errno;
    if (m_openError == ESRCH) return ESRCH;
    return kill(m_pid, number) == 0 ? 0 : errno;  // no pidfd here (an old or confined system)
  }

  // True once the process has ended (a zombie included), waiting up to `timeout`.
  bool waitEnded(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (m_fd >= 0) {
        pollfd ready{m_fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int n = poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return hasEnded(m_pid);
      } else {
        if (hasEnded(m_pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }

 private:
  int m_pid;
  int m_fd;
  int m_openError = 0;
};

}  // namespace

std::string executableName(std::string_view exeTarget) {
  if (exeTarget.size() > kDeletedMark.size() && exeTarget.ends_with(kDeletedMark)) {
    exeTarget.remove_suffix(kDeletedMark.size());
  }
  const auto slash = exeTarget.rfind('/');
  return std::string(slash == std::string_view::npos ? exeTarget : exeTarget.substr(slash + 1));
}

std::string commandName(std::string_view cmdline) {
  std::string_view first = cmdline.substr(0, cmdline.find('\0'));
  const auto separator = first.find_last_of("/\\");
  if (separator != std::string_view::npos) first.remove_prefix(separator + 1);
  return std::string(first);
}

std::vector<ProcessInfo> ProcProcesses::list() {
  std::vector<ProcessInfo> processes;
  const uid_t user = geteuid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string id = entry.path().filename().string();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string folder = entry.path().string();
    struct stat info {};
    // The folder belongs to the process's user; a process that ends meanwhile is skipped.
    if (stat(folder.c_str(), &info) != 0 || info.st_uid != user) continue;
    const int pid = std::stoi(id);
    if (hasEnded(pid)) continue;
    ProcessInfo process{pid, {}, commandName(readSmallFile(folder + "/cmdline"))};
    std::error_code linkError;
    const auto exe = std::filesystem::read_symlink(folder + "/exe", linkError);
    if (!linkError) process.executable = executableName(exe.string());
    // Kernel threads run no program and have no command line.
    if (process.executable.empty() && process.command.empty()) continue;
    processes.push_back(std::move(process));
  }
  std::sort(processes.begin(), processes.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return processes;
}

EndResult ProcProcesses::end(int pid) {
  if (pid <= 0) return {EndStatus::NotFound, "no process " + std::to_string(pid)};
  ProcessHandle process(pid);
  if (const int error = process.signal(SIGTERM); error != 0) return signalFailure(pid, error);
  if (process.waitEnded(m_grace)) return {};
  if (const int error = process.signal(SIGKILL); error != 0 && error != ESRCH) {
    return signalFailure(pid, error);
  }
  if (process.waitEnded(kKillWait)) return {};
  return {EndStatus::Failed, "process " + std::to_string(pid) + " did not end, even when killed"};
}

}  // namespace edorix::platform
