#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starting and ending an office process; plain POSIX, no UNO.
namespace edorix::platform::office {

// A child process in a process group of its own, which receives SIGKILL when the
// thread that started it ends. The destructor kills the group and reaps the child,
// so no office outlives its owner.
class OfficeProcess {
 public:
  OfficeProcess() = default;
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // Starts argv (argv[0] an absolute path) with standard streams on /dev/null and no
  // other inherited descriptor; false and *error when it cannot be started.
  bool start(const std::vector<std::string>& argv, std::string* error);
  // Process id (and group id) of the running child; 0 when none runs.
  pid_t pid() const { return m_pid; }
  // True when the child has ended (it is then reaped); its wait status in *status.
  bool hasExited(int* status = nullptr);
  // Waits up to `timeout` for the child to end; true when it did.
  bool waitForExit(std::chrono::milliseconds timeout);
  // Kills the whole group and reaps the child; nothing when none runs.
  void killGroup();

 private:
  pid_t m_pid = 0;
};

// Starts argv detached from Edorix: a new session, reparented to init, never waited
// for or killed by Edorix (the visible office that stays with the user).
bool startDetached(const std::vector<std::string>& argv, std::string* error);

}  // namespace edorix::platform::office
