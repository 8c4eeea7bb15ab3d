#include "platform/office/libreoffice/office_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/fs.h"

extern char** environ;

namespace edorix::platform::office {
namespace {

std::vector<char*> pointersOf(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the forked child: only async-signal-safe calls until exec. `passFd`, unless -1,
// becomes descriptor 3; `failures`, unless -1, receives errno when exec fails.
[[noreturn]] void execChild(char* const* argv, char* const* environment, int devNull,
                            int passFd = -1, int failures = -1) {
  dup2(devNull, STDIN_FILENO);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  if (failures >= 0) failures = fcntl(failures, F_DUPFD_CLOEXEC, 10);  // clear of 3
  // Descriptor 3 without close-on-exec (dup2 onto itself would leave the flag).
  if (passFd == 3) {
    fcntl(3, F_SETFD, 0);
  } else if (passFd >= 0) {
    dup2(passFd, 3);
  }
  // No other descriptor of Edorix (another office's connection above all) may stay open
  // in the office, or that connection would never see its office end; the failure pipe
  // stays open up to the exec.
  close_range(passFd >= 0 ? 4 : 3, ~0U, CLOSE_RANGE_CLOEXEC);
  execve(argv[0], argv, environment);
  if (failures >= 0) {
    const int error = errno;
    (void)!write(failures, &error, sizeof error);
  }
  _exit(127);
}

}  // namespace

OfficeProcess::~OfficeProcess() { killGroup(); }

bool OfficeProcess::start(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment,
                          const ProcessOptions& options, std::string* error) {
  if (m_pid != 0) killGroup();
  auto pointers = pointersOf(argv);
  auto environmentPointers = pointersOf(environment);
  const UniqueFd devNull(open("/dev/null", O_RDWR | O_CLOEXEC));
  int execFailure[2];
  if (!devNull || pipe2(execFailure, O_CLOEXEC) != 0) {
    *error = std::string("cannot start the office: ") + std::strerror(errno);
    return false;
  }
  const UniqueFd failureRead(execFailure[0]);
  UniqueFd failureWrite(execFailure[1]);
  struct rlimit limit {};
  limit.rlim_cur = limit.rlim_max = options.addressSpace;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own: its group is the one to end, and it has no terminal that a
    // document's code could open to type into the user's shell.
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the starter ended before the signal was armed
    if (options.addressSpace > 0) setrlimit(RLIMIT_AS, &limit);
    if (options.ownNetwork) unshare(CLONE_NEWNET);  // where the system allows it
    execChild(pointers.data(), environmentPointers.data(), devNull.get(), options.passFd,
              failureWrite.get());
  }
  const int forkError = errno;
  failureWrite.reset();
  if (pid < 0) {
    *error = std::string("cannot start the office: ") + std::strerror(forkError);
    return false;
  }
  // The pipe closes at exec: by then the child has its session (whose id is its own) and
  // nothing signals a group that does not exist yet.
  int execError = 0;
  ssize_t got = 0;
  while ((got = read(failureRead.get(), &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  m_pid = pid;
  if (got == sizeof execError) {
    killGroup();
    *error = "cannot start " + argv[0] + ": " + std::strerror(execError);
    return false;
  }
  return true;
}

bool OfficeProcess::hasExited(int* status) {
  std::lock_guard lock(m_mutex);
  const pid_t pid = m_pid.load();
  if (pid == 0) return true;
  siginfo_t info{};
  if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) {
    return false;
  }
  // Anything the office left in its group goes with it, before its id is released.
  killpg(pid, SIGKILL);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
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
  std::lock_guard lock(m_mutex);
  const pid_t pid = m_pid.load();
  if (pid == 0) return;
  killpg(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  m_pid = 0;
}

void OfficeProcess::signalGroup(int signal) {
  std::lock_guard lock(m_mutex);
  if (const pid_t pid = m_pid.load(); pid != 0) killpg(pid, signal);
}

namespace {

// Calls `visit(pid, name, fields)` for every process of the group `group` that /proc
// shows, with `fields` holding what its stat line gives after the group (the session
// onwards). The name may hold anything, so the fields are counted from its closing
// parenthesis: pid (comm) state ppid pgrp session ...
template <class Visit>
void forEachInGroup(pid_t group, Visit visit) {
  const DirHandle dir =
      openFolderStream(UniqueFd(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const std::string stat = readSmallFile(std::string("/proc/") + entry->d_name + "/stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long long ppid = 0, pgrp = 0;
    fields >> state >> ppid >> pgrp;
    if (!fields || pgrp != group) continue;
    visit(static_cast<pid_t>(std::atol(entry->d_name)),
          std::string_view(stat).substr(open + 1, close - open - 1), fields);
  }
}

}  // namespace

GroupActivity groupActivity(pid_t group, GroupMemory* memory) {
  GroupActivity activity;
  forEachInGroup(group, [&](pid_t pid, std::string_view, std::istringstream& fields) {
    // Fields 6 to 13, then utime and stime (ticks).
    std::string skipped;
    for (int field = 6; field < 14; ++field) fields >> skipped;
    std::uint64_t utime = 0, stime = 0;
    fields >> utime >> stime;
    ++activity.processes;
    activity.cpuTicks += utime + stime;
    if (memory) {
      // Fields 16 to 22, then vsize (bytes).
      for (int field = 16; field < 23; ++field) fields >> skipped;
      std::uint64_t addressSpace = 0;
      fields >> addressSpace;
      memory->largestAddressSpace = std::max(memory->largestAddressSpace, addressSpace);
    }
    std::istringstream io(readSmallFile("/proc/" + std::to_string(pid) + "/io"));
    for (std::string key; io >> key;) {
      std::uint64_t bytes = 0;
      io >> bytes;
      if (key == "rchar:" || key == "wchar:") activity.ioBytes += bytes;
    }
  });
  return activity;
}

std::vector<pid_t> processesInGroup(pid_t group, const std::string& name) {
  std::vector<pid_t> found;
  forEachInGroup(group, [&](pid_t pid, std::string_view processName, std::istringstream&) {
    if (processName == name) found.push_back(pid);
  });
  return found;
}

std::uint64_t peakAddressSpace(pid_t pid) {
  std::istringstream status(readSmallFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmPeak:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  }
  return 0;
}

std::uint64_t residentBytes(pid_t pid) {
  // size resident shared text lib data dt, in pages.
  std::istringstream statm(readSmallFile("/proc/" + std::to_string(pid) + "/statm"));
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool startDetached(const std::vector<std::string>& argv, std::string* error) {
  auto pointers = pointersOf(argv);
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
    if (fork() == 0) execChild(pointers.data(), environ, devNull);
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
