#include "platform/office/libreoffice/private_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/paths.h"

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// Opens the folder `name` inside `parent` without following a link, making it when it is
// missing; a link, file or anything else standing there goes as itself first.
UniqueFd openLevel(int parent, const std::string& name, const std::string& path,
                   std::string* error) {
  if (!plainName(name)) {
    *error = "not a plain folder name in " + path;
    return {};
  }
  int lastError = 0;
  // At most: remove what stands there, make the folder, open it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueFd fd(::openat(parent, name.c_str(), kFolderFlags));
    if (fd) return fd;
    lastError = errno;
    if (lastError == ENOENT) {
      if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        lastError = errno;
        break;
      }
    } else if (lastError == ELOOP || lastError == ENOTDIR) {
      if (!removeEntry(parent, name)) break;
    } else {
      break;
    }
  }
  *error = failure("cannot open the folder", path, lastError);
  return {};
}

UniqueFd duplicate(int fd) { return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

}  // namespace

PrivateFolder::PrivateFolder(UniqueFd parent, std::string name, UniqueFd fd, std::string path)
    : m_parent(std::move(parent)),
      m_name(std::move(name)),
      m_fd(std::move(fd)),
      m_path(std::move(path)) {}

std::optional<PrivateFolder> PrivateFolder::openRoot(const std::string& root, std::string* error) {
  const std::string normal = withoutTrailingSeparators(fs::path(root).lexically_normal().string());
  if (normal.empty() || normal[0] != '/' || normal == "/") {
    *error = "not a folder for office profiles: \"" + root + "\"";
    return std::nullopt;
  }
  std::string base = withoutTrailingSeparators(fs::path(cacheRoot()).lexically_normal().string());
  if (normal.rfind(base + "/", 0) != 0) base = fs::path(normal).parent_path().string();
  if (!createFolder(base)) {
    *error = failure("cannot create the folder", base, errno);
    return std::nullopt;
  }
  UniqueFd parent(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent) {
    *error = failure("cannot open the folder", base, errno);
    return std::nullopt;
  }
  // Each level below the base, one at a time.
  std::string path = base == "/" ? "" : base;
  std::string name;
  UniqueFd fd;
  for (const auto& part : fs::path(normal.substr(base.size())).relative_path()) {
    if (fd) parent = std::move(fd);
    name = part.string();
    path += "/" + name;
    fd = openLevel(parent.get(), name, path, error);
    if (!fd) return std::nullopt;
  }
  return PrivateFolder(std::move(parent), name, std::move(fd), normal);
}

std::optional<PrivateFolder> PrivateFolder::folder(const std::string& name,
                                                   std::string* error) const {
  UniqueFd fd = openLevel(m_fd.get(), name, pathOf(name), error);
  if (!fd) return std::nullopt;
  return PrivateFolder(duplicate(m_fd.get()), name, std::move(fd), pathOf(name));
}

std::optional<PrivateFolder> PrivateFolder::freshFolder(const std::string& name,
                                                        std::string* error) const {
  remove(name);
  if (plainName(name) && ::mkdirat(m_fd.get(), name.c_str(), 0700) != 0) {
    *error = failure("cannot make the folder", pathOf(name), errno);
    return std::nullopt;
  }
  return folder(name, error);
}

bool PrivateFolder::remove(const std::string& name) const {
  return plainName(name) && removeEntry(m_fd.get(), name);
}

bool PrivateFolder::removeSelf() const { return removeEntry(m_parent.get(), m_name); }

}  // namespace edorix::platform::office
