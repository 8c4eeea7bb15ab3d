#pragma once

#include <string>

// Placing a file that the office finished in a private folder at its target.
namespace edorix::platform::office {

// Moves the finished file `from` to the path `to`, replacing a file there. Within one
// file system it is a rename; across file systems the data is copied into an unnamed
// file on the target's file system that takes the target's name only once it is
// complete (a hidden temporary name for a moment where the file system has no unnamed
// files), and `from` is removed afterwards. Either way the target appears whole or
// not at all, and nothing else is left beside it. Returns an empty text, or what failed
// (the target is then as it was).
std::string moveFinishedFile(const std::string& from, const std::string& to);

}  // namespace edorix::platform::office
