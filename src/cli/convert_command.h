#pragma once

#include <string>
#include <vector>

// `edorix convert`: the window's conversion job on the command line.
namespace edorix::cli {

// The text of `edorix convert --help`.
const char* convertHelp();

// Runs `edorix convert` with the arguments after "convert": records on standard output,
// problems and progress on standard error (see convertHelp()). Returns the exit status:
// 0 when every document succeeded, 1 when one failed, 2 for a usage error, 128 plus the
// signal's number when interrupted.
int runConvert(const std::vector<std::string>& arguments);

}  // namespace edorix::cli
