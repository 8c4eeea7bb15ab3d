#include "platform/office/libreoffice/file_move.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace edorix::platform::office {

std::string moveFinishedFile(const std::string& from, const std::string& to, int* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) {
    if (error) *error = errno;
    return "cannot write " + to + ": " + std::strerror(errno);
  }
  // A jailed office writes into memory: its PDF is copied out, and placed as a rename
  // would place it, without waiting for the disk.
  const FileResult copied = copyIntoPlace(from, to, false);
  if (!copied.ok()) {
    if (error) *error = copied.systemError;
    return copied.message;
  }
  ::unlink(from.c_str());
  return {};
}

}  // namespace edorix::platform::office
