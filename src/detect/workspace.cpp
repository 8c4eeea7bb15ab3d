#include "detect/workspace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/paths.h"

namespace edorix::detect {

using platform::UniqueFd;

TempWorkspace::TempWorkspace(std::string root)
    : m_workFolder(std::move(root)),
      m_packageCopy(platform::joinPath(m_workFolder, "twaa.zip")),
      m_unpackFolder(platform::joinPath(m_workFolder, "twaa")),
      m_metadataFolder(m_unpackFolder + "/docProps"),
      m_metadataFile(m_metadataFolder + "/app.xml") {}

std::optional<WorkspaceLock> WorkspaceLock::tryAcquire(const std::string& workFolder, bool* busy) {
  if (busy) *busy = false;
  if (!platform::folderExists(workFolder) && !platform::createFolder(workFolder))
    return std::nullopt;
  const std::string path = platform::joinPath(workFolder, kFileName);
  // A few rounds: another process may be replacing a planted entry at the same time.
  for (int round = 0; round < 3; ++round) {
    if (!platform::replaceIfNotARegularFile(path)) return std::nullopt;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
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
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino)
      return WorkspaceLock(std::move(fd));
  }
  return std::nullopt;
}

std::optional<PrivateWorkspace> PrivateWorkspace::create(const std::string& parent) {
  if (!platform::folderExists(parent) && !platform::createFolder(parent)) return std::nullopt;
  std::string pattern = platform::joinPath(parent, "edorix-private-XXXXXX");
  if (!::mkdtemp(pattern.data())) return std::nullopt;  // mode 0700, new
  return PrivateWorkspace(std::move(pattern));
}

PrivateWorkspace::PrivateWorkspace(PrivateWorkspace&& other) noexcept
    : m_root(std::exchange(other.m_root, {})) {}

PrivateWorkspace& PrivateWorkspace::operator=(PrivateWorkspace&& other) noexcept {
  std::swap(m_root, other.m_root);  // the other one removes what this one had
  return *this;
}

PrivateWorkspace::~PrivateWorkspace() {
  if (!m_root.empty()) platform::KillPath(m_root);
}

}  // namespace edorix::detect
