#include "detect/workspace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/log.h"
#include "platform/paths.h"

namespace edorix::detect {

using platform::UniqueFd;

namespace {

// `path` relative to the folder `base`; nothing when it does not lie below it.
std::optional<std::string> relativeTo(const std::string& path, const std::string& base) {
  const std::string prefix = base.empty() || base.back() == '/' ? base : base + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  return path.substr(prefix.size());
}

}  // namespace

TempWorkspace::TempWorkspace(std::string root, const std::string& base)
    : m_workFolder(std::move(root)),
      m_packageCopy(platform::joinPath(m_workFolder, kPackageCopyName)),
      m_unpackFolder(platform::joinPath(m_workFolder, kUnpackFolderName)),
      m_metadataFolder(platform::joinPath(m_unpackFolder, kMetadataFolderName)),
      m_metadataFile(platform::joinPath(m_metadataFolder, kMetadataFileName)) {
  const std::string folder = platform::withoutTrailingSeparators(m_workFolder);
  const std::string parent = platform::withoutTrailingSeparators(platform::GetFolderPart(folder));
  m_base = platform::withoutTrailingSeparators(base.empty() ? platform::cacheRoot() : base);
  const std::optional<std::string> relative = relativeTo(folder, m_base);
  if (!relative) m_base = parent;  // a root outside the base is reached from its own folder
  m_below = relative ? *relative : relativeTo(folder, parent).value_or(std::string());
}

UniqueFd TempWorkspace::openRoot() const {
  if (m_workFolder.empty()) return UniqueFd();
  // A base that cannot be made shows when the root below it cannot be opened.
  if (!platform::folderExists(m_base) && !platform::createFolder(m_base))
    platform::logSkipped(platform::LogCategory::Detect, "creating " + m_base, std::strerror(errno));
  // A few rounds: each one removes one link on the way, and another process may
  // be making the same folders at the same time.
  for (int round = 0; round < 4; ++round) {
    platform::OpenedFolder root = platform::openFolderBelow(m_base, m_below, 0700);
    if (root.status == platform::FolderStatus::Ok) return std::move(root.fd);
    if (root.status != platform::FolderStatus::IsLink) return UniqueFd();
    const std::string parent =
        platform::withoutTrailingSeparators(platform::GetFolderPart(root.component));
    const platform::OpenedFolder holder = platform::openFolderBelow(m_base, parent);
    if (!holder.fd ||
        ::unlinkat(holder.fd.get(), platform::GetFileNamePart(root.component).c_str(), 0) != 0)
      return UniqueFd();
  }
  return UniqueFd();
}

std::optional<WorkspaceLock> WorkspaceLock::tryAcquire(const TempWorkspace& workspace, bool* busy) {
  if (busy) *busy = false;
  const UniqueFd root = workspace.openRoot();
  if (!root) return std::nullopt;
  std::optional<platform::FileLock> lock =
      platform::FileLock::tryAcquire(root.get(), kFileName, busy);
  if (!lock) return std::nullopt;
  return WorkspaceLock(std::move(*lock));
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
