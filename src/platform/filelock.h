#pragma once

#include <optional>

#include "platform/fs.h"

// An exclusive claim shared between processes: a flock() on a lock file in a folder.
// The kernel drops it when the holder exits or crashes, so a stale lock never blocks
// for ever.
namespace edorix::platform {

class FileLock {
 public:
  // Takes the lock on the file `fileName` of the open folder `folderFd` without waiting,
  // creating the lock file when missing; a link, folder or other entry planted at its
  // name is removed as itself and a real lock file made anew. Returns nothing while
  // another process (or another open lock) holds it, or when it cannot be had; `busy`,
  // when given, tells the two apart: true while another holder has it.
  static std::optional<FileLock> tryAcquire(int folderFd, const char* fileName,
                                            bool* busy = nullptr);

 private:
  explicit FileLock(UniqueFd fd) : m_fd(std::move(fd)) {}
  UniqueFd m_fd;  // closing the descriptor releases the lock
};

}  // namespace edorix::platform
