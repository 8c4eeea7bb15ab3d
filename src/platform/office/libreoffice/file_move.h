#pragma once

#include <string>

// Placing a file that the office finished in a private folder at its target.
namespace edorix::platform::office {

// Moves the finished file `from` to the path `to`, replacing a file there. Within one
// file system it is a rename; across file systems the data is copied into place as
// platform::copyIntoPlace copies (the target appears whole or not at all, and nothing
// else is left beside it), and `from` is removed afterwards. Returns an empty text, or
// what failed (the target is then as it was), with the system's error number in
// `*error` when asked for.
std::string moveFinishedFile(const std::string& from, const std::string& to, int* error = nullptr);

}  // namespace edorix::platform::office
