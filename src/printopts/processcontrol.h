#pragma once

#include <string_view>

#include "platform/processes.h"

// Ending a companion program that is still running, by the name of its program file.
namespace edorix::printopts {

// The companion program that `Command6` ends.
inline constexpr std::string_view kCompanionProgram = "tarnwellzhan.exe";

// True when `process` runs the program `name`: the base name of its program file or
// of its first argument equals `name`, ASCII letters compared without regard to case.
// Both are looked at because a program started through a loader (a Windows program
// under Wine) shows its own name only in its first argument. An empty name matches
// nothing.
bool runsProgram(const platform::ProcessInfo& process, std::string_view name);

// What one KillProcessByName call met.
struct KillOutcome {
  int pid = 0;                // the process met first; 0 when none runs `name`
  platform::EndResult ended;  // how ending it went (only when pid != 0)
};

// Ends at most one process that runs `name`: the first of `processes` in their list
// order (the current user's own, lowest id first). It stops at that process even when
// it cannot be ended; the outcome says which it was and how it went.
KillOutcome KillProcessByName(platform::Processes& processes, std::string_view name);

}  // namespace edorix::printopts
