#include "doclist/findfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "platform/fs.h"
#include "platform/wildcard.h"

namespace edorix::doclist {
namespace {

using platform::DirHandle;
using platform::upperCaseName;
using platform::WildcardPattern;

struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FolderId&) const = default;
};

// Opens a folder (following links) for listing; null when it cannot be opened or is
// no folder. The trailing "/" is left off so that a path of the longest listed
// length still fits the system's limit.
DirHandle openFolder(const std::string& path) {
  const std::string target = path.size() > 1 ? path.substr(0, path.size() - 1) : path;
  return platform::openFolderStream(
      platform::UniqueFd(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

// The names of an open folder with their attributes, in listing order. A read error
// part-way keeps the names read so far and leaves its error number in `error`.
std::vector<ListedName> readFolder(DIR* dir, FileSizes sizes, int& error) {
  const int fd = ::dirfd(dir);
  std::vector<ListedName> listed;
  error = 0;
  for (;;) {
    errno = 0;
    const dirent* record = ::readdir(dir);
    if (!record) {
      error = errno;
      break;
    }
    const char* name = record->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    ListedName item;
    item.name = name;
    struct stat st {};
    if (record->d_type == DT_DIR) {
      item.isFolder = true;  // a folder itself, not a link: nothing to follow
    } else if (record->d_type == DT_REG && sizes == FileSizes::Ignore) {
      // a plain file, not a link: its attributes would say so too
    } else if (::fstatat(fd, name, &st, 0) != 0 || S_ISDIR(st.st_mode)) {
      item.isFolder = true;  // unreadable attributes count as a subfolder
    } else if (S_ISREG(st.st_mode)) {
      item.size = static_cast<std::uint64_t>(st.st_size);
    }
    listed.push_back(std::move(item));
  }
  for (ListedName& item : listed) item.upper = upperCaseName(item.name);
  std::sort(listed.begin(), listed.end(), [](const ListedName& a, const ListedName& b) {
    return a.upper != b.upper ? a.upper < b.upper : a.name < b.name;
  });
  return listed;
}

}  // namespace

const std::vector<std::string>& addFolderPatterns() {
  static const std::vector<std::string> patterns = {"*.xls", "*.doc", "*.ppt"};
  return patterns;
}

void walkFolders(std::string root, FileSizes sizes, const FolderVisitor& visit,
                 const UnreadableFolder& unreadable) {
  if (root.empty() || root.back() != '/') root += '/';
  const auto report = [&unreadable](const std::string& folder, int error) {
    if (unreadable) unreadable(folder, error);
  };
  // Depth-first with an explicit stack (deep trees must not exhaust the call stack),
  // subfolders pushed in reverse so that they come off in listing order: folders are
  // visited in exactly the order a recursive search visits them.
  // Every folder is searched once per walk, wherever it is met again: links back to
  // an ancestor cannot loop, and links that fan out to the same folders cannot
  // multiply the walk.
  std::set<FolderId> searched;
  std::vector<std::string> pending{std::move(root)};
  while (!pending.empty()) {
    const std::string path = std::move(pending.back());
    pending.pop_back();
    if (path.size() > kMaxListedPathBytes) {
      report(path, ENAMETOOLONG);
      continue;
    }
    const DirHandle dir = openFolder(path);
    struct stat st {};
    if (!dir || ::fstat(::dirfd(dir.get()), &st) != 0) {
      report(path, errno);
      continue;
    }
    if (!searched.insert({st.st_dev, st.st_ino}).second) continue;

    int error = 0;
    std::vector<ListedName> listed = readFolder(dir.get(), sizes, error);
    if (error != 0) report(path, error);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      if (it->isFolder) pending.push_back(path + it->name + "/");
    visit(path, listed);
  }
}

FolderSearch::FolderSearch(std::string root, FileSizes sizes) : m_root(std::move(root)) {
  if (m_root.empty() || m_root.back() != '/') m_root += '/';
  walkFolders(m_root, sizes, [this](const std::string& path, std::vector<ListedName>& names) {
    Folder folder{path, m_names.size(), names.size(), 0};
    for (ListedName& name : names) {
      if (name.isFolder) ++folder.subfolders;
      m_names.push_back(std::move(name));
    }
    m_folders.push_back(std::move(folder));
  });
}

std::uint64_t FolderSearch::run(const std::string& pattern, SearchCounters& counters,
                                std::vector<std::string>& entries) const {
  const WildcardPattern wildcard(pattern);
  std::uint64_t total = 0;
  for (const Folder& folder : m_folders) {
    counters.folders += folder.subfolders;
    for (std::size_t i = folder.firstName; i < folder.firstName + folder.nameCount; ++i) {
      const ListedName& name = m_names[i];
      if (!wildcard.matchesUpper(name.upper)) continue;
      total += name.size;
      ++counters.files;
      entries.push_back(folder.path + name.name);
    }
  }
  return total;
}

std::uint64_t FindFilesAPI(std::string& path, const std::string& pattern, SearchCounters& counters,
                           std::vector<std::string>& entries) {
  if (path.empty() || path.back() != '/') path += '/';
  return FolderSearch(path).run(pattern, counters, entries);
}

}  // namespace edorix::doclist
