/*
 * Builds the fixed paths of a TempWorkspace from its root, opens that root from its base folder,
 * takes the workspace lock through that opened root, and creates a private workspace folder that
 * its destructor deletes. A root that cannot be opened yields no lock.
 */
#include "detect/workspace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/log.h"
#include "platform/paths.h"

namespace edorix::detect {

using platform::UniqueFd;

// Each later path is joined from a member initialized before it, so the members must stay declared
// in this order in the header.
TempWorkspace::TempWorkspace(std::string root, const std::string& base)
    : m_workFolder(std::move(root)),
      m_packageCopy(platform::joinPath(m_workFolder, kPackageCopyName)),
      m_unpackFolder(platform::joinPath(m_workFolder, kUnpackFolderName)),
      m_metadataFolder(platform::joinPath(m_unpackFolder, kMetadataFolderName)),
      m_metadataFile(platform::joinPath(m_metadataFolder, kMetadataFileName)),
      m_base(base.empty() ? platform::cacheRoot() : base) {}

UniqueFd TempWorkspace::openRoot() const {
  if (m_workFolder.empty()) return UniqueFd();
  platform::OwnFolder root = platform::openOwnFolder(m_workFolder, m_base);
  if (!root.fd)
    platform::logSkipped(platform::LogCategory::Detect, "opening the workspace", root.error);
  return std::move(root.fd);
}

std::optional<WorkspaceLock> WorkspaceLock::tryAcquire(const TempWorkspace& workspace, bool* busy) {
  // Cleared first, so a root that cannot be opened reports no lock and not busy; only FileLock can
  // set it.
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
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's path.
  if (!::mkdtemp(pattern.data())) return std::nullopt;  // mode 0700, new
  return PrivateWorkspace(std::move(pattern));
}

// The source is left empty, so its destructor deletes nothing.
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
