#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace edorix::platform {

std::optional<FileLock> FileLock::tryAcquire(int folderFd, const char* fileName, bool* busy) {
  if (busy) *busy = false;
  // A few rounds: another process may be replacing a planted entry at the same time.
  for (int round = 0; round < 3; ++round) {
    if (!replaceIfNotARegularFile(folderFd, fileName)) return std::nullopt;
    UniqueFd fd(
        ::openat(folderFd, fileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0) return std::nullopt;
    if (!S_ISREG(opened.st_mode)) continue;  // something was planted after the check
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (busy) *busy = errno == EWOULDBLOCK;
      return std::nullopt;
    }
    // The lock counts only while the locked file is the one at the path: a process
    // that replaced a planted entry between this open and this lock holds another.
    struct stat now {};
    if (::fstatat(folderFd, fileName, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
      return FileLock(std::move(fd));
  }
  return std::nullopt;
}

}  // namespace edorix::platform
