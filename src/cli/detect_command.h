#pragma once

#include <string>
#include <vector>

// `edorix detect`: the window's detection over whole folder trees, as records.
namespace edorix::cli {

// The exit statuses of the command.
inline constexpr int kExitDone = 0;        // every path was read
inline constexpr int kExitUnreadable = 1;  // something could not be read or written
inline constexpr int kExitUsage = 2;       // the arguments were not understood

// The text of `edorix detect --help`.
const char* detectHelp();

// Runs `edorix detect` with the arguments after "detect": records on standard output,
// problems, progress and summary on standard error (see detectHelp()). Returns the exit
// status.
int runDetect(const std::vector<std::string>& arguments);

}  // namespace edorix::cli
