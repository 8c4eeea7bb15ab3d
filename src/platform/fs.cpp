#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace edorix::platform {

namespace {

std::string collapseSeparators(std::string path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Lets the owner write into (and list) a folder that was made read-only, so that
// its items can go; the folder is ours, being emptied or deleted.
void allowOwnerChanges(int dirFd) {
  struct stat st {};
  if (::fstat(dirFd, &st) == 0) ::fchmod(dirFd, (st.st_mode & 07777) | S_IRWXU);
}

// Opens the folder `name` inside `parentFd` without following a link; a folder the
// owner cannot read or enter is opened up first.
UniqueFd openSubFolder(int parentFd, const char* name) {
  UniqueFd fd(::openat(parentFd, name, kDirFlags));
  if (!fd && errno == EACCES && ::fchmodat(parentFd, name, S_IRWXU, 0) == 0)
    fd = UniqueFd(::openat(parentFd, name, kDirFlags));
  return fd;
}

void emptyFolder(UniqueFd folder);

// Deletes the entry `name` of the folder `dirFd`: a folder with all it holds,
// anything else (a link included) as itself. Returns false when it stays.
bool deleteEntry(int dirFd, const char* name, unsigned char type) {
  bool folder = type == DT_DIR;
  if (type == DT_UNKNOWN) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    folder = S_ISDIR(st.st_mode);
  }
  if (folder) emptyFolder(openSubFolder(dirFd, name));
  const int flags = folder ? AT_REMOVEDIR : 0;
  if (::unlinkat(dirFd, name, flags) == 0) return true;
  if (errno != EACCES && errno != EPERM) return false;
  allowOwnerChanges(dirFd);
  return ::unlinkat(dirFd, name, flags) == 0;
}

// Deletes everything inside the open folder; errors leave the item and go on.
void emptyFolder(UniqueFd folder) {
  const DirHandle dir = openFolderStream(std::move(folder));
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    deleteEntry(dirFd, name, entry->d_type);
  }
}

// Copies bytes [begin, end) of `in` to the same offsets of `out`, in the kernel
// where it can, else through a buffer. A source that ends early ends the copy.
bool copyRange(int in, int out, off_t begin, off_t end) {
  loff_t inOffset = begin;
  loff_t outOffset = begin;
  while (inOffset < end) {
    const auto length = static_cast<std::size_t>(std::min<off_t>(end - inOffset, off_t{1} << 30));
    const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, length, 0);
    if (n > 0) continue;
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;  // another file system or kernel: plain reads and writes
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  while (inOffset < end) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(end - inOffset, buffer.size()));
    const ssize_t n = ::pread(in, buffer.data(), want, inOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w =
          ::pwrite(out, buffer.data() + done, static_cast<std::size_t>(n - done), outOffset + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
    inOffset += n;
    outOffset += n;
  }
  return true;
}

// Copies the first `size` bytes of `in` to `out`, data regions only: the holes of
// a sparse source stay holes in the copy (the caller sets the copy's length).
bool copyData(int in, int out, off_t size) {
  for (off_t offset = 0; offset < size;) {
    off_t data = ::lseek(in, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO) return true;  // only a hole is left
    off_t hole = size;
    if (data < 0) {
      data = offset;  // no hole support on this file system: it is all data
    } else if (const off_t next = ::lseek(in, data, SEEK_HOLE); next >= 0) {
      hole = std::min(next, size);
    }
    if (data >= size) return true;
    if (!copyRange(in, out, data, hole)) return false;
    offset = hole;
  }
  return true;
}

std::pair<std::string, std::string> splitParent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

FileResult fileFailure(const std::string& what, int error) {
  return {false, error, what + ": " + std::strerror(error)};
}

// A short name beside the target for a moment: hidden, unique to this process, and
// independent of the target's own name, which may already be as long as a name can be.
std::string momentaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/.edorix-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
         ".partial";
}

}  // namespace

void RemoveDir(const std::string& folder) {
  emptyFolder(UniqueFd(::open(folder.c_str(), kDirFlags)));
}

bool KillPath(const std::string& given) {
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  if (::unlink(path.c_str()) == 0) return true;
  if (errno != EISDIR && errno != EPERM && errno != EACCES) return false;
  const auto [parent, name] = splitParent(path);
  UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd || name.empty()) return false;
  struct stat st {};
  if (::fstatat(parentFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return deleteEntry(parentFd.get(), name.c_str(), S_ISDIR(st.st_mode) ? DT_DIR : DT_REG);
}

FileResult copyIntoPlace(const std::string& from, const std::string& to) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in) return fileFailure("cannot read " + from, errno);
  if (::fstat(in.get(), &st) != 0) return fileFailure("cannot read " + from, errno);
  if (!S_ISREG(st.st_mode)) return {false, EINVAL, from + " is not a regular file"};
  const std::string folder = splitParent(to).first;
  std::string temporary;
  UniqueFd out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temporary = momentaryName(folder);  // no unnamed files on this file system
    out = UniqueFd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  }
  if (!out) return fileFailure("cannot write in " + folder, errno);
  FileResult result;
  if (!copyData(in.get(), out.get(), st.st_size) || ::ftruncate(out.get(), st.st_size) != 0 ||
      ::fdatasync(out.get()) != 0) {
    result = fileFailure("cannot write " + to, errno);
  } else if (temporary.empty()) {
    // The unnamed file gets a moment's name and then takes the target's: a link cannot
    // replace what stands at the target, a rename can.
    temporary = momentaryName(folder);
    const std::string self = "/proc/self/fd/" + std::to_string(out.get());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      result = fileFailure("cannot write " + to, errno);
      temporary.clear();
    }
  }
  if (result.ok && ::rename(temporary.c_str(), to.c_str()) != 0)
    result = fileFailure("cannot write " + to, errno);
  if (!result.ok && !temporary.empty()) ::unlink(temporary.c_str());
  return result;
}

bool folderExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool createFolder(const std::string& path) {
  if (path.empty()) return false;
  CreateFolderPath(path);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool copyReplacing(const std::string& from, const std::string& to) {
  // Non-blocking open: a named pipe or device in the list must not hang the run.
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd out(::open(to.c_str(), kCreate, 0600));
  if (!out && errno == EEXIST && ::unlink(to.c_str()) == 0)
    out = UniqueFd(::open(to.c_str(), kCreate, 0600));
  if (!out) return false;

  // The size the source reported when it was opened is all that is copied: a file
  // that grows meanwhile, or a procfs file that reports 0 and then streams without
  // end, cannot fill the disk.
  bool ok = copyData(in.get(), out.get(), st.st_size) && ::ftruncate(out.get(), st.st_size) == 0;
  if (::close(out.release()) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}
// Makes sure that what stands at `path` is a regular file or nothing: a link, a
// folder, a pipe or a socket planted there goes as itself (a link's target is
// never touched). Returns false when such an entry cannot be removed.
bool replaceIfNotARegularFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  return KillPath(path);
}

std::string CreateFolderPath(const std::string& path) {
  const std::string normal = collapseSeparators(path + "/");
  for (std::size_t slash = normal.find('/', 1); slash != std::string::npos;
       slash = normal.find('/', slash + 1)) {
    const std::string level = normal.substr(0, slash);
    struct stat st {};
    if (::stat(level.c_str(), &st) != 0) ::mkdir(level.c_str(), 0700);
  }
  return normal;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string GetFileNamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFolderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool isFileEntry(int dirFd, const char* name) {
  struct stat own {};
  if (::fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(own.st_mode)) return true;
  if (!S_ISLNK(own.st_mode)) return false;
  struct stat target {};
  return ::fstatat(dirFd, name, &target, 0) != 0 || !S_ISDIR(target.st_mode);
}

DirHandle openFolderStream(UniqueFd folder) {
  if (!folder) return nullptr;
  DIR* dir = ::fdopendir(folder.get());
  if (dir) (void)folder.release();  // the stream owns the descriptor now
  return DirHandle(dir);
}

}  // namespace edorix::platform
