#include "convert/autosave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "platform/fs.h"
#include "platform/paths.h"

namespace edorix::convert {

std::string autosaveFolder(const std::string& paginorFolder) {
  return platform::joinPath(paginorFolder, "autosave/");
}

void ClearAutosaveFolder(const std::string& folder) {
  // A trailing separator would make the last name resolve through a link.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const platform::DirHandle dir = platform::openFolderStream(
      platform::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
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
