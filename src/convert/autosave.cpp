#include "convert/autosave.h"

#include <dirent.h>
#include <fcntl.h>

#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"

namespace edorix::convert {

namespace {

using platform::FolderStatus;

void trimSeparators(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// Opens the autosave folder `folder` from `home`, the folder two levels above it,
// which is trusted: no link is followed at the paginor folder or at `folder`.
platform::OpenedFolder openFromHome(const std::string& folder, mode_t createMode,
                                    std::string& home) {
  std::string path = folder;
  trimSeparators(path);
  home = path;
  for (int level = 0; level < 2; ++level) {
    const auto slash = home.rfind('/');
    home = slash == std::string::npos ? std::string() : home.substr(0, slash == 0 ? 1 : slash);
    trimSeparators(home);
  }
  return platform::openFolderBelow(home, path.substr(home.size()), createMode);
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

}  // namespace edorix::convert
