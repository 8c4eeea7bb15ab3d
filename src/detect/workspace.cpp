#include "detect/workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"

namespace edorix::detect {

namespace {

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
  if (!folder) return;
  DIR* dir = ::fdopendir(folder.get());
  if (!dir) return;
  (void)folder.release();  // the stream owns the descriptor now
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    deleteEntry(dirFd, name, entry->d_type);
  }
  ::closedir(dir);
}

std::pair<std::string, std::string> splitParent(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

TempWorkspace::TempWorkspace(std::string root)
    : m_workFolder(std::move(root)),
      m_packageCopy(platform::joinPath(m_workFolder, "twaa.zip")),
      m_unpackFolder(platform::joinPath(m_workFolder, "twaa")),
      m_metadataFolder(m_unpackFolder + "/docProps"),
      m_metadataFile(m_metadataFolder + "/app.xml") {}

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

bool folderExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool createWorkFolder(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);  // an existing level is fine
  }
  ::mkdir(path.c_str(), 0700);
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

  bool ok = true;
  bool kernelCopy = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = -1;
    if (kernelCopy) {
      n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;  // another file system or kernel: plain reads and writes
        continue;
      }
    } else {
      n = ::read(in.get(), buffer, sizeof buffer);
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = ::write(out.get(), buffer + done, static_cast<std::size_t>(n - done));
        if (w <= 0) {
          n = -1;
          break;
        }
        done += w;
      }
    }
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
  }
  if (::close(out.release()) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

std::optional<WorkspaceLock> WorkspaceLock::tryAcquire(const std::string& workFolder, bool* busy) {
  if (busy) *busy = false;
  if (!folderExists(workFolder) && !createWorkFolder(workFolder)) return std::nullopt;
  const std::string path = platform::joinPath(workFolder, kFileName);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::nullopt;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (busy) *busy = errno == EWOULDBLOCK;
    return std::nullopt;
  }
  return WorkspaceLock(std::move(fd));
}

}  // namespace edorix::detect
