#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

// Running processes: listing those of the current user and ending one, through /proc
// and signals. Behind a small interface so that tests list and end pretend processes.
namespace edorix::platform {

// One running process. A program started through a loader or an interpreter (a
// Windows program under Wine, a script) shows the loader as `executable` and its own
// name only in `command`; a native program usually shows its name in both.
struct ProcessInfo {
  int pid = 0;
  std::string executable;  // base name of the program file (/proc/PID/exe); empty if unreadable
  std::string command;     // base name of the first argument (argv[0]); empty if there is none

  bool operator==(const ProcessInfo&) const = default;
};

enum class EndStatus {
  Ended,         // the process has ended
  NotFound,      // no process with that id runs
  NotPermitted,  // the process belongs to another user
  Failed,        // it could not be signalled, or it did not end even when killed
};

// Outcome of ending a process: Ended, or the failure and what went wrong.
using EndResult = Outcome<EndStatus>;

class Processes {
 public:
  virtual ~Processes() = default;
  // The running processes of the current user (this one included) in ascending id
  // order; kernel threads and processes that have already ended are left out. Empty
  // when the system's process list cannot be read.
  virtual std::vector<ProcessInfo> list() = 0;
  // Ends the process `pid`: asks it to end (SIGTERM) and kills it (SIGKILL) when it
  // still runs after a short wait. Returns once it has ended, or with the failure.
  virtual EndResult end(int pid) = 0;
};

// The Processes of this system, read from /proc.
class ProcProcesses final : public Processes {
 public:
  // `grace`: how long a process may take to end after SIGTERM before it is killed.
  explicit ProcProcesses(std::chrono::milliseconds grace = std::chrono::milliseconds(500))
      : m_grace(grace) {}
  std::vector<ProcessInfo> list() override;
  EndResult end(int pid) override;

 private:
  std::chrono::milliseconds m_grace;
};

// The base name of a program file as /proc/PID/exe names it: after the last '/', with
// the " (deleted)" mark of a replaced or removed file taken off.
std::string executableName(std::string_view exeTarget);

// The base name of the first argument of a command line as /proc/PID/cmdline holds it
// (arguments ended by NUL): the text before the first NUL after its last '/' or '\'.
std::string commandName(std::string_view cmdline);

}  // namespace edorix::platform
