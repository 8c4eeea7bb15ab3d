/*
 * Opens the paginor folder and the autosave folder inside it without following links below an
 * ancestor, and reports in an AutosaveCheck which component failed and how. openAutosaveFolders
 * opens paginor from its parent, then autosave from the paginor handle, and only on success moves
 * both handles out. Claiming takes a lock file in the paginor folder; clearing deletes the
 * autosave folder's plain files, and clearAutosaveFolderIfFree clears only when that lock can be
 * taken.
 */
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
  // Trailing separators are dropped and each level cuts the last component:
  // "/home/u/.paginor/autosave/" with two levels gives ancestor "/home/u" and below it
  // "/.paginor/autosave"; no '/' left gives an empty ancestor.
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

// The check's answer for `opened`, a folder opened below `base`.
AutosaveCheck checkOf(const platform::OpenedFolder& opened, const std::string& base) {
  AutosaveCheck check;
  // The failing component is named below its base, e.g. "/home/u/.paginor" joined with "autosave";
  // on success the path is cleared.
  check.path = base.empty() ? opened.component : platform::joinPath(base, opened.component);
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
    // A non-folder and any other failure both become Failed, the error kept in check.error.
    case FolderStatus::NotAFolder:
    case FolderStatus::Failed:
      check.status = AutosaveCheck::Status::Failed;
      break;
  }
  return check;
}

}  // namespace

std::string autosaveFolder(const std::string& paginorFolder) {
  return platform::joinPath(paginorFolder, "autosave/");
}

std::vector<platform::HeldFolder> AutosaveFolders::held() const {
  return {{autosavePath, autosave.get()}, {paginorPath, paginor.get()}};
}

AutosaveCheck openAutosaveFolders(const std::string& paginorFolder, bool create,
                                  AutosaveFolders& folders) {
  const mode_t createMode = create ? 0755 : 0;
  std::string parent;
  platform::OpenedFolder paginor = openFromAncestor(paginorFolder, 1, createMode, parent);
  AutosaveCheck check = checkOf(paginor, parent);
  if (check.status != AutosaveCheck::Status::Ok) return check;
  const std::string paginorPath = platform::withoutTrailingSeparators(paginorFolder);
  // Opened relative to the paginor handle, not by path, so it lies inside the very folder just
  // checked.
  platform::OpenedFolder autosave =
      platform::openFolderBelow(paginor.fd.get(), "autosave", createMode);
  check = checkOf(autosave, paginorPath);
  if (check.status != AutosaveCheck::Status::Ok) return check;
  // The caller's folders change only here, once both checks are Ok; on failure they keep what they
  // held.
  folders.paginor = std::move(paginor.fd);
  folders.autosave = std::move(autosave.fd);
  folders.paginorPath = paginorPath;
  folders.autosavePath = platform::withoutTrailingSeparators(autosaveFolder(paginorFolder));
  return check;
}

AutosaveCheck checkAutosaveFolder(const std::string& paginorFolder, bool create) {
  AutosaveFolders folders;
  return openAutosaveFolders(paginorFolder, create, folders);
}

void ClearAutosaveFolder(const std::string& folder) {
  std::string home;
  const platform::OpenedFolder opened = openFromHome(folder, 0, home);
  if (opened.fd) ClearAutosaveFolder(opened.fd.get());
}

void ClearAutosaveFolder(int folderFd) {
  // The stream runs on a reopened descriptor, not on folderFd itself.
  const platform::DirHandle dir = platform::openFolderStream(platform::reopenFolder(folderFd));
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
  claim.check = openAutosaveFolders(paginorFolder, true, claim.folders);
  // The lock is tried only when both folders opened; `busy` goes to tryAcquire by address.
  if (claim.check.status == AutosaveCheck::Status::Ok)
    claim.lock =
        platform::FileLock::tryAcquire(claim.folders.paginor.get(), kAutosaveLockName, &claim.busy);
  return claim;
}

void clearAutosaveFolderIfFree(const std::string& paginorFolder) {
  AutosaveFolders folders;
  // Nothing is created here: a missing folder or a lock that cannot be taken means nothing is
  // cleared.
  if (openAutosaveFolders(paginorFolder, false, folders).status == AutosaveCheck::Status::Ok &&
      platform::FileLock::tryAcquire(folders.paginor.get(), kAutosaveLockName))
    ClearAutosaveFolder(folders.autosave.get());
}

}  // namespace edorix::convert
