#include "platform/office/libreoffice/file_move.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

std::string failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A name beside `target` for a moment: hidden, and unique to this process.
std::string temporaryBeside(const fs::path& target) {
  static unsigned counter = 0;
  return (target.parent_path() /
          ("." + target.filename().string() + ".edorix-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter) + ".partial"))
      .string();
}

bool copyData(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Copies `from` to `to` on another file system; see moveFinishedFile.
std::string copyAcross(const std::string& from, const fs::path& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failure("cannot read " + from, errno);
  const std::string folder = to.has_parent_path() ? to.parent_path().string() : ".";
  std::string temporary;
  int out = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (out < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temporary = temporaryBeside(to);  // no unnamed files on this file system
    out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (out < 0) {
    const int error = errno;
    close(in);
    return failure("cannot write in " + folder, error);
  }
  std::string result;
  if (!copyData(in, out) || fdatasync(out) != 0) {
    result = failure("cannot write " + to.string(), errno);
  } else if (temporary.empty()) {
    // The unnamed file takes the target's name; a file already there is replaced by a
    // rename from a moment's name, as a link cannot replace it.
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != EEXIST) {
        result = failure("cannot write " + to.string(), errno);
      } else {
        temporary = temporaryBeside(to);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
          result = failure("cannot write " + to.string(), errno);
          temporary.clear();
        }
      }
    }
  }
  if (result.empty() && !temporary.empty() && rename(temporary.c_str(), to.c_str()) != 0) {
    result = failure("cannot write " + to.string(), errno);
  }
  if (!result.empty() && !temporary.empty()) unlink(temporary.c_str());
  close(out);
  close(in);
  if (result.empty()) unlink(from.c_str());
  return result;
}

}  // namespace

std::string moveFinishedFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return failure("cannot write " + to, errno);
  return copyAcross(from, fs::path(to));
}

}  // namespace edorix::platform::office
