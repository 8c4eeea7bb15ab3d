#include "printopts/processcontrol.h"

#include <algorithm>

namespace edorix::printopts {
namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

}  // namespace

bool runsProgram(const platform::ProcessInfo& process, std::string_view name) {
  if (name.empty()) return false;
  return equalIgnoringAsciiCase(process.executable, name) ||
         equalIgnoringAsciiCase(process.command, name);
}

KillOutcome KillProcessByName(platform::Processes& processes, std::string_view name) {
  for (const platform::ProcessInfo& process : processes.list())
    if (runsProgram(process, name)) return {process.pid, processes.end(process.pid)};
  return {};
}

}  // namespace edorix::printopts
