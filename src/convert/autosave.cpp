#include "convert/autosave.h"

#include <dirent.h>
#include <fcntl.h>

#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"

namespace edorix::convert {

namespace {

using platform::FolderStatus;

// Opens the folder `path` from its ancestor `levels` above, which is trusted and returned
// in `ancestor`: no link is followed below it.
platform::OpenedFolder openFromAncestor(const std::string& path, int levels, mode_t createMode,
                                        std::string& ancestor) {
  const std::string folder = platform::withoutTrailingSeparators(path);
  ancestor = folder;
  for (int level = 0; level < levels; ++level) {
    const auto slash = ancestor.rfind('/');
    ancestor = platform::withoutTrailingSeparators(
        slash == std::string::npos ? std::string() : ancestor.substr(0, slash == 0 ? 1 : slash));
  }
  return platform::openFolderBelow(ancestor, folder.substr(ancestor.size()), createMode);
}

// Opens the autosave folder `folder` from the home folder two levels above it: no link is
// followed at the paginor folder or at `folder`.
platform::OpenedFolder openFromHome(const std::string& folder, mode_t createMode,
                                    std::string& home) {
  return openFromAncestor(folder, 2, createMode, home);
}

// The lock on the paginor folder's lock file, when no link stands at the folder.
std::optional<platform::FileLock> lockPaginor(const std::string& paginorFolder, bool* busy) {
  std::string parent;
  const platform::OpenedFolder paginor = openFromAncestor(paginorFolder, 1, 0, parent);
  if (paginor.status != FolderStatus::Ok) return std::nullopt;
  return platform::FileLock::tryAcquire(paginor.fd.get(), kAutosaveLockName, busy);
}

}  // namespace

std::string autosaveFolder(const std::string& paginorFolder) {
  return platform::joinPath(paginorFolder, "autosave/");
}

AutosaveCheck checkAutosaveFolder(const std::string& paginorFolder, bool create) {
  std::string home;
  const platform::OpenedFolder opened =
      openFromHome(autosaveFolder(paginorFolder), create ? 0755 : 0, home);
  AutosaveCheck check;
  check.path = home.empty() ? opened.component : platform::joinPath(home, opened.component);
  check.error = opened.error;
  switch (opened.status) {
    case FolderStatus::Ok:
      check.path.clear();
      check.status = AutosaveCheck::Status::Ok;
      break;
    case FolderStatus::Missing:
      check.status = AutosaveCheck::Status::Missing;
      break;
    case FolderStatus::IsLink:
      check.status = AutosaveCheck::Status::LinkAt;
      break;
    case FolderStatus::NotAFolder:
    case FolderStatus::Failed:
      check.status = AutosaveCheck::Status::Failed;
      break;
  }
  return check;
}

void ClearAutosaveFolder(const std::string& folder) {
  std::string home;
  platform::OpenedFolder opened = openFromHome(folder, 0, home);
  const platform::DirHandle dir = platform::openFolderStream(std::move(opened.fd));
  if (!dir) return;
  const int dirFd = ::dirfd(dir.get());
  // The names are read first and deleted afterwards: deleting while the folder
  // stream runs may make it skip entries.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get()))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  for (const std::string& name : names)
    if (platform::isFileEntry(dirFd, name.c_str())) ::unlinkat(dirFd, name.c_str(), 0);
}

AutosaveClaim claimAutosaveFolder(const std::string& paginorFolder) {
  AutosaveClaim claim;
  claim.check = checkAutosaveFolder(paginorFolder, true);
  if (claim.check.status == AutosaveCheck::Status::Ok)
    claim.lock = lockPaginor(paginorFolder, &claim.busy);
  return claim;
}

void clearAutosaveFolderIfFree(const std::string& paginorFolder) {
  if (lockPaginor(paginorFolder, nullptr)) ClearAutosaveFolder(autosaveFolder(paginorFolder));
}

}  // namespace edorix::convert
