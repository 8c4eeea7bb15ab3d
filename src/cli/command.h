#pragma once

#include <optional>

// The commands of the edorix program that run without a window.
namespace edorix::cli {

// When argv[1] names a command ("detect"), runs it and returns its exit status; nothing
// otherwise, and the program goes on to start its window. Creates no Qt object.
std::optional<int> runCommand(int argc, char** argv);

}  // namespace edorix::cli
