#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/processes.h"

namespace edorix::test {

// Pretend processes set by the test. Ending one records its id and takes it out of the
// list, unless the test made that process refuse (it then stays, with that outcome).
class FakeProcesses : public platform::Processes {
 public:
  // Adds a process with this program name (as executable and command) and returns its id.
  int add(const std::string& name) { return add(name, name); }
  int add(const std::string& executable, const std::string& command) {
    const int pid = m_next++;
    running.push_back({pid, executable, command});
    return pid;
  }
  // Ending `pid` fails with `status` from now on.
  void refuse(int pid, platform::EndStatus status) { m_refusals[pid] = status; }

  std::vector<platform::ProcessInfo> list() override { return running; }
  platform::EndResult end(int pid) override {
    ended.push_back(pid);
    if (const auto refusal = m_refusals.find(pid); refusal != m_refusals.end())
      return {refusal->second, "process " + std::to_string(pid) + " refused"};
    const auto found = std::find_if(running.begin(), running.end(),
                                    [pid](const auto& process) { return process.pid == pid; });
    if (found == running.end()) return {platform::EndStatus::NotFound, "no such process"};
    running.erase(found);
    return {};
  }

  std::vector<platform::ProcessInfo> running;  // in ascending id order
  std::vector<int> ended;                      // every id end() was called with, in order

 private:
  int m_next = 1000;
  std::map<int, platform::EndStatus> m_refusals;
};

}  // namespace edorix::test
