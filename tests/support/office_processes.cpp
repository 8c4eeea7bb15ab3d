#include "support/office_processes.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace edorix::test {

std::vector<pid_t> processesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // A zombie has an empty command line: it no longer counts as a process left behind.
    if (cmdline.find(text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

int signalProcessesMentioning(const std::string& text, int signal) {
  int count = 0;
  for (const pid_t pid : processesMentioning(text)) {
    if (kill(pid, signal) == 0) ++count;
  }
  return count;
}

}  // namespace edorix::test
