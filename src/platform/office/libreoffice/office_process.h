#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Starting and ending an office process; plain POSIX, no UNO.
namespace edorix::platform::office {

// How an office process is started beyond its arguments and environment.
struct ProcessOptions {
  std::uint64_t addressSpace = 0;  // the limit of each process's address space; 0: none
  bool ownNetwork = false;         // in a network namespace of its own (nothing reaches out), if
                                   // the system lets this process make one; else as it is
  int passFd = -1;                 // handed to the program as its descriptor 3; -1: none
};

// A child process in a session and process group of its own (no terminal to reach),
// which receives SIGKILL when the thread that started it ends. The destructor kills the group and
// reaps the child, so no office outlives its owner. Reaping is safe from two threads at once (the
// owner's and the watchdog's): the child is reaped once, and its id is never signalled
// after that.
class OfficeProcess {
 public:
  OfficeProcess() = default;
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // Starts argv (argv[0] an absolute path) in `environment` ("NAME=value" each), with
  // standard streams on /dev/null and no other inherited descriptor but options.passFd;
  // false and *error when it cannot be started (argv[0] cannot be run included).
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const ProcessOptions& options, std::string* error);
  // Process id (and group id) of the running child; 0 when none runs.
  pid_t pid() const { return m_pid.load(); }
  // True when the child has ended (it is then reaped); its wait status in *status.
  bool hasExited(int* status = nullptr);
  // Waits up to `timeout` for the child to end; true when it did.
  bool waitForExit(std::chrono::milliseconds timeout);
  // Kills the whole group and reaps the child; nothing when none runs.
  void killGroup();
  // Sends `signal` to the whole group while the child has not been reaped.
  void signalGroup(int signal);

 private:
  std::mutex m_mutex;  // held while the child is reaped or its group signalled
  std::atomic<pid_t> m_pid{0};
};

// What the processes of the group `group` have done so far: their CPU time and the bytes
// they read and wrote (any of these moving means the group is at work).
struct GroupActivity {
  std::uint64_t cpuTicks = 0;
  std::uint64_t ioBytes = 0;
  int processes = 0;
  bool operator==(const GroupActivity&) const = default;
};
// The memory the processes of a group hold.
struct GroupMemory {
  std::uint64_t largestAddressSpace = 0;  // of the one with the largest address space
};
// The activity of the group `group` now, from /proc, and its memory in *memory when
// asked for; processes of other users, which cannot be read, count as idle and empty.
GroupActivity groupActivity(pid_t group, GroupMemory* memory = nullptr);

// The processes of the group `group` whose name (as /proc/<pid>/stat gives it) is `name`.
std::vector<pid_t> processesInGroup(pid_t group, const std::string& name);

// The largest address space the process `pid` has had so far, in bytes (VmPeak); 0 when it
// cannot be read (it has ended).
std::uint64_t peakAddressSpace(pid_t pid);
// The memory the process `pid` holds now, in bytes (its resident set); 0 when it cannot be
// read (it has ended).
std::uint64_t residentBytes(pid_t pid);

// Starts argv detached from Edorix: a new session, reparented to init, never waited
// for or killed by Edorix (the visible office that stays with the user).
bool startDetached(const std::vector<std::string>& argv, std::string* error);

}  // namespace edorix::platform::office
