#pragma once

#include <optional>
#include <string>

#include "platform/fs.h"

// The office layer's own folders (profiles, private copies of documents, unfinished
// exports), opened, written, listed and emptied through descriptors, so that nothing is
// ever written or deleted through a link planted among them.
namespace edorix::platform::office {

// One of the layer's own folders, held open. Movable, not copyable.
class PrivateFolder {
 public:
  // Opens the folder `root` (an absolute path) as platform::openOwnFolder() does below
  // the user's cache folder: a link standing where one of the levels below it belongs is
  // removed as itself and a folder made in its place. nullopt and *error when it cannot
  // be opened or made, or when a file stands where one of those levels belongs.
  static std::optional<PrivateFolder> openRoot(const std::string& root, std::string* error);

  // The folder `name` of the folder `hostParent` (a path this process can open, such as
  // /proc/<pid>/root for the root of a jailed office), opened without following a link at
  // `name`, and known to the office by `officePath`: what pathOf() gives inside it is what
  // that office sees, not what this process opens. nullopt and *error when it cannot.
  static std::optional<PrivateFolder> openSeenAs(const std::string& hostParent,
                                                 const std::string& name,
                                                 const std::string& officePath, std::string* error);

  // The folder `name` (one level) inside this one, opened or made as openRoot does; a
  // file or anything else standing there is removed as itself first. nullopt and *error
  // when it cannot.
  std::optional<PrivateFolder> folder(const std::string& name, std::string* error) const;
  // The folder `name` inside this one, new and empty: whatever stood there (a link as
  // itself) is removed first. nullopt and *error when it cannot be made.
  std::optional<PrivateFolder> freshFolder(const std::string& name, std::string* error) const;
  // Deletes the entry `name` of this folder with all it holds; a link goes as itself.
  // False when nothing was there or something stayed.
  bool remove(const std::string& name) const;
  // Deletes this folder with all it holds from the folder it was opened in; false when
  // it was already gone or something stayed.
  bool removeSelf() const;

  // The open folder.
  int fd() const { return m_fd.get(); }
  // Its name in the folder it was opened in.
  const std::string& name() const { return m_name; }
  // Its path as the office sees it, for what only takes paths (the office, file URLs).
  const std::string& path() const { return m_path; }
  // The path of the entry `name` inside it, as the office sees it.
  std::string pathOf(const std::string& name) const { return m_path + "/" + name; }
  // A path through which this process reaches the entry `name` inside it, for as long as
  // the folder is held: through its descriptor, so no link swapped in on the way counts.
  std::string reachOf(const std::string& name) const {
    return pathInOpenFolder(m_fd.get(), name);
  }

 private:
  PrivateFolder(UniqueFd parent, std::string name, UniqueFd fd, std::string path);

  UniqueFd m_parent;  // the folder it was opened in
  std::string m_name;
  UniqueFd m_fd;
  std::string m_path;
};

}  // namespace edorix::platform::office
