#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Programs the tests start and wait for.
namespace edorix::test {

// What a finished program left: its exit status (-1 when it could not run or a signal
// ended it), and what it wrote on standard output and on standard error.
struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs `args` (the program found on PATH unless its name holds a "/") with this
// process's environment and an empty standard input, and waits for it.
ProgramRun runProgram(std::vector<std::string> args);

// Asks `done` every `interval` until it holds or `limit` has passed; whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// A running `sleep 60`, killed and reaped at the end unless it has ended.
class SleepingChild {
 public:
  // Runs `program` (a sleep) with the first argument `argv0`; as the user nobody when
  // `asNobody`.
  SleepingChild(const std::string& program, const std::string& argv0, bool asNobody = false);
  ~SleepingChild();
  SleepingChild(const SleepingChild&) = delete;
  SleepingChild& operator=(const SleepingChild&) = delete;

  // Its process id; -1 when it could not be started.
  pid_t pid() const { return m_pid; }
  // True while it runs; false once it has ended (it is reaped then).
  bool running();
  // Waits for it to end; its wait status.
  int reap();

 private:
  pid_t m_pid = -1;
  bool m_reaped = false;
};

}  // namespace edorix::test
