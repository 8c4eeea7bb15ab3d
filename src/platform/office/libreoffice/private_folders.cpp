/*
 * Gives the office layer its folders as held descriptors. openRoot and openSeenAs open a first
 * folder, folder and freshFolder go down one level at a time relative to that descriptor, and
 * remove and removeSelf delete entries relative to a held folder. Each PrivateFolder keeps its
 * parent's descriptor and its own name, so it can later delete itself without walking a path
 * again.
 */
#include "platform/office/libreoffice/private_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace edorix::platform::office {
namespace {

// Only a single path component passes: empty, ".", ".." and any name with a slash are refused, so
// no name reaches outside the held folder.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// The copy keeps close-on-exec, so an office started later does not inherit it.
UniqueFd duplicate(int fd) { return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

}  // namespace

PrivateFolder::PrivateFolder(UniqueFd parent, std::string name, UniqueFd fd, std::string path)
    : m_parent(std::move(parent)),
      m_name(std::move(name)),
      m_fd(std::move(fd)),
      m_path(std::move(path)) {}

std::optional<PrivateFolder> PrivateFolder::openRoot(const std::string& root, std::string* error) {
  if (!root.starts_with('/')) {
    *error = "not a folder for office profiles: \"" + root + "\"";
    return std::nullopt;
  }
  OwnFolder own = openOwnFolder(root);
  if (!own.fd) {
    *error = own.error;
    return std::nullopt;
  }
  return PrivateFolder(std::move(own.parent), std::move(own.name), std::move(own.fd),
                       std::move(own.path));
}

std::optional<PrivateFolder> PrivateFolder::openSeenAs(const std::string& hostParent,
                                                       const std::string& name,
                                                       const std::string& officePath,
                                                       std::string* error) {
  UniqueFd parent(::open(hostParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // O_NOFOLLOW makes the open fail on a link at `name` instead of following it.
  UniqueFd fd = parent && plainName(name)
                    ? UniqueFd(::openat(parent.get(), name.c_str(),
                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
                    : UniqueFd();
  if (!fd) {
    *error = failure("cannot open", hostParent + "/" + name, errno);
    return std::nullopt;
  }
  // The stored path is `officePath`, so pathOf() gives what the office sees, while removeSelf()
  // still works through the host's descriptor.
  return PrivateFolder(std::move(parent), name, std::move(fd), officePath);
}

std::optional<PrivateFolder> PrivateFolder::folder(const std::string& name,
                                                   std::string* error) const {
  // Inside its own folders the layer owns every entry: what is no folder goes as well.
  struct stat info {};
  // Only an entry that is not a folder is removed here; an existing folder keeps what it holds.
  if (plainName(name) && ::fstatat(m_fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISDIR(info.st_mode))
    remove(name);
  UniqueFd fd = openOwnLevel(m_fd.get(), name, pathOf(name), error);
  if (!fd) return std::nullopt;
  return PrivateFolder(duplicate(m_fd.get()), name, std::move(fd), pathOf(name));
}

std::optional<PrivateFolder> PrivateFolder::freshFolder(const std::string& name,
                                                        std::string* error) const {
  // A failed removal (nothing was there) is ignored; if anything remains, mkdirat reports it as an
  // error.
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
