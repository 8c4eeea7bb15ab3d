#include "platform/fs.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/paths.h"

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
  return FileResult::failure(Status::Failed, what + ": " + std::strerror(error), error);
}

// A short name beside the target for a moment: hidden, unique to this process, and
// independent of the target's own name, which may already be as long as a name can be.
std::string momentaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/.edorix-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
         ".partial";
}

// The components of `relative`, empty and "." ones dropped; nothing when one of
// them is "..", which could climb out of the base.
std::optional<std::vector<std::string>> componentsOf(const std::string& relative) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= relative.size()) {
    const auto end = std::min(relative.find('/', start), relative.size());
    std::string component = relative.substr(start, end - start);
    if (component == "..") return std::nullopt;
    if (!component.empty() && component != ".") components.push_back(std::move(component));
    start = end + 1;
  }
  return components;
}

OpenedFolder stopped(FolderStatus status, std::string component, int error = 0) {
  return {status, UniqueFd(), std::move(component), error};
}

OpenedFolder opened(UniqueFd folder) {
  return {FolderStatus::Ok, std::move(folder), std::string(), 0};
}

// The whole path in one call where the kernel has openat2: it refuses a link at any
// component itself. An invalid descriptor for any failure (an older kernel too).
UniqueFd openWithoutLinks(int baseFd, const std::string& relative) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const long fd =
      ::syscall(SYS_openat2, baseFd, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
  return UniqueFd(fd < 0 ? -1 : static_cast<int>(fd));
}

// Why the folder `name` of `parentFd` could not be opened (with `error`), named
// `component` for the caller.
OpenedFolder whyNotOpened(int parentFd, const std::string& name, std::string component, int error) {
  struct stat st {};
  if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? stopped(FolderStatus::Missing, std::move(component))
                           : stopped(FolderStatus::Failed, std::move(component), errno);
  if (S_ISLNK(st.st_mode)) return stopped(FolderStatus::IsLink, std::move(component));
  if (!S_ISDIR(st.st_mode)) return stopped(FolderStatus::NotAFolder, std::move(component));
  return stopped(FolderStatus::Failed, std::move(component), error);
}

}  // namespace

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

bool removeEntry(int dirFd, const std::string& name) {
  return !name.empty() && deleteEntry(dirFd, name.c_str(), DT_UNKNOWN);
}

OpenedFolder openFolderBelow(int baseFd, const std::string& relative, mode_t createMode) {
  const auto components = componentsOf(relative);
  if (!components) return stopped(FolderStatus::Failed, relative, EINVAL);
  if (UniqueFd fd = openWithoutLinks(baseFd, relative)) return opened(std::move(fd));
  // One component at a time: to create what is missing, and to tell where it stops.
  UniqueFd current(::openat(baseFd, ".", kDirFlags));
  if (!current) return stopped(FolderStatus::Failed, std::string(), errno);
  std::string path;
  for (const std::string& name : *components) {
    path += (path.empty() ? "" : "/") + name;
    UniqueFd next(::openat(current.get(), name.c_str(), kDirFlags));
    if (!next && errno == ENOENT && createMode != 0) {
      if (::mkdirat(current.get(), name.c_str(), createMode) != 0 && errno != EEXIST)
        return stopped(FolderStatus::Failed, path, errno);
      next = UniqueFd(::openat(current.get(), name.c_str(), kDirFlags));
    }
    if (!next) return whyNotOpened(current.get(), name, path, errno);
    current = std::move(next);
  }
  return opened(std::move(current));
}

OpenedFolder openFolderBelow(const std::string& base, const std::string& relative,
                             mode_t createMode) {
  const UniqueFd baseFd(
      ::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (baseFd) return openFolderBelow(baseFd.get(), relative, createMode);
  if (errno == ENOENT) return stopped(FolderStatus::Missing, std::string());
  if (errno == ENOTDIR) return stopped(FolderStatus::NotAFolder, std::string());
  return stopped(FolderStatus::Failed, std::string(), errno);
}

UniqueFd openOwnLevel(int parentFd, const std::string& name, const std::string& path,
                      std::string* error) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    *error = "not a plain folder name in " + path;
    return {};
  }
  int lastError = 0;
  // At most: remove what stands there, make the folder, open it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueFd fd(::openat(parentFd, name.c_str(), kDirFlags));
    if (fd) return fd;
    lastError = errno;
    if (lastError == ENOENT) {
      // Another process may make it at the same time: then it is opened next round.
      if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        lastError = errno;
        break;
      }
    } else if (lastError == ELOOP || lastError == ENOTDIR) {
      // A link goes as itself; a file or other entry may be someone's data and stays.
      struct stat info {};
      if (::fstatat(parentFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        lastError = errno;
        if (lastError == ENOENT) continue;  // gone meanwhile: made next round
        break;
      }
      if (!S_ISLNK(info.st_mode)) {
        lastError = ENOTDIR;
        break;
      }
      if (!removeEntry(parentFd, name)) break;
    } else {
      break;
    }
  }
  *error = "cannot open the folder " + path + ": " + std::strerror(lastError);
  return {};
}

OwnFolder openOwnFolder(const std::string& path, const std::string& base) {
  namespace fs = std::filesystem;
  OwnFolder out;
  out.path = withoutTrailingSeparators(fs::path(path).lexically_normal().string());
  if (out.path.empty() || out.path == "/") {
    out.error = "not a folder of the program's own: \"" + path + "\"";
    return out;
  }
  std::string top = withoutTrailingSeparators(
      fs::path(base.empty() ? cacheRoot() : base).lexically_normal().string());
  if (!out.path.starts_with(top == "/" ? top : top + "/"))
    top = fs::path(out.path).parent_path().string();
  if (!top.empty() && !createFolder(top)) {
    out.error = "cannot create the folder " + top + ": " + std::strerror(errno);
    return out;
  }
  out.parent =
      UniqueFd(::open(top.empty() ? "." : top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!out.parent) {
    out.error = "cannot open the folder " + top + ": " + std::strerror(errno);
    return out;
  }
  // Each level below the base, one at a time.
  std::string at = top;
  for (const auto& part : fs::path(out.path.substr(top.size())).relative_path()) {
    if (out.fd) out.parent = std::move(out.fd);
    out.name = part.string();
    at = at.empty() ? out.name : joinPath(at, out.name);
    out.fd = openOwnLevel(out.parent.get(), out.name, at, &out.error);
    if (!out.fd) return out;
  }
  return out;
}

void RemoveDir(const std::string& folder) {
  emptyFolder(UniqueFd(::open(folder.c_str(), kDirFlags)));
}

bool KillPath(const std::string& given) {
  const std::string path = withoutTrailingSeparators(given);
  if (path.empty()) return false;
  if (::unlink(path.c_str()) == 0) return true;
  if (errno != EISDIR && errno != EPERM && errno != EACCES) return false;
  const auto [parent, name] = splitParent(path);
  const UniqueFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return parentFd && removeEntry(parentFd.get(), name);
}

UniqueFd reopenFolder(int folderFd) {
  return UniqueFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::string pathInOpenFolder(int folderFd, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
}

std::string reachedThrough(const std::string& path, const std::vector<HeldFolder>& held) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  const std::string folder = withoutTrailingSeparators(path.substr(0, slash + 1));
  for (const HeldFolder& candidate : held)
    if (candidate.fd >= 0 && candidate.path == folder)
      return pathInOpenFolder(candidate.fd, path.substr(slash + 1));
  return path;
}

FileResult copyIntoPlace(const std::string& from, const std::string& to, bool sync) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in) return fileFailure("cannot read " + from, errno);
  if (::fstat(in.get(), &st) != 0) return fileFailure("cannot read " + from, errno);
  if (!S_ISREG(st.st_mode))
    return FileResult::failure(Status::Failed, from + " is not a regular file", EINVAL);
  const std::string folder = splitParent(to).first;
  std::string temporary;
  UniqueFd out(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temporary = momentaryName(folder);  // no unnamed files on this file system
    out = UniqueFd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  }
  if (!out) {
    // A folder removed while it was held open refuses new files with EPERM: it is gone.
    int error = errno;
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) == 0 && folderInfo.st_nlink == 0) error = ENOENT;
    return fileFailure("cannot write in " + folder, error);
  }
  FileResult result;
  if (!copyOpenFile(in.get(), st.st_size, out.get()) || (sync && ::fdatasync(out.get()) != 0)) {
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
  if (result.ok() && ::rename(temporary.c_str(), to.c_str()) != 0)
    result = fileFailure("cannot write " + to, errno);
  if (!result.ok() && !temporary.empty()) ::unlink(temporary.c_str());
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
  return copyReplacing(from, AT_FDCWD, to);
}

bool copyReplacing(const std::string& from, int toFolder, const std::string& toName) {
  // Non-blocking open: a named pipe or device in the list must not hang the run.
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const char* to = toName.c_str();
  UniqueFd out(::openat(toFolder, to, kCreate, 0600));
  if (!out && errno == EEXIST && ::unlinkat(toFolder, to, 0) == 0)
    out = UniqueFd(::openat(toFolder, to, kCreate, 0600));
  if (!out) return false;

  // The size the source reported when it was opened is all that is copied: a file
  // that grows meanwhile, or a procfs file that reports 0 and then streams without
  // end, cannot fill the disk.
  bool ok = copyOpenFile(in.get(), st.st_size, out.get());
  if (::close(out.release()) != 0) ok = false;
  if (!ok) ::unlinkat(toFolder, to, 0);
  return ok;
}

bool copyOpenFile(int in, off_t size, int out) {
  return copyData(in, out, size) && ::ftruncate(out, size) == 0;
}

bool replaceIfNotARegularFile(int dirFd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode))
    return true;
  return removeEntry(dirFd, name);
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

std::string readSmallFile(const std::string& path, std::size_t limit) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {};
  std::string text;
  char buffer[4096];
  while (text.size() < limit) {
    const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {};
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace edorix::platform
