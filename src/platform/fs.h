#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/outcome.h"

// File-system helpers shared by detection, the folder search and the conversion
// output: descriptor and folder-stream ownership, folder creation, path parts, and
// deletion that never follows a link out of what it deletes.
namespace edorix::platform {

// Owns one file descriptor and closes it when it goes; -1 means none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  // The descriptor, or -1 when none is held.
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(m_fd, -1); }
  // Closes the held descriptor, if any.
  void reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
// Owns an open folder stream; closing it closes its descriptor.
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// How opening a folder below a trusted base went.
enum class FolderStatus {
  Ok,          // the folder is open
  Missing,     // a component is not there (and was not to be created)
  IsLink,      // a component is a link; it was not followed
  NotAFolder,  // a component is a file or another kind of entry
  Failed,      // the system refused (see the error); also for a ".." component
};

// The outcome of openFolderBelow(): the open folder, or where and why it stopped.
struct OpenedFolder {
  FolderStatus status = FolderStatus::Failed;
  UniqueFd fd;            // the folder, open for listing, when the status is Ok
  std::string component;  // otherwise the path, relative to the base, where it stopped
  int error = 0;          // the errno when the status is Failed
};

// Opens the folder `relative` below the open folder `baseFd` without following a
// link at any of its components; missing components are created with `createMode`
// (0 creates nothing). Never touches what a link points to.
OpenedFolder openFolderBelow(int baseFd, const std::string& relative, mode_t createMode = 0);

// openFolderBelow() from the folder at `base`, which is trusted: links in `base`
// itself are followed, and it is never created (Missing with an empty component).
OpenedFolder openFolderBelow(const std::string& base, const std::string& relative,
                             mode_t createMode = 0);

// The outcome of openOwnFolder(): the folder and the folder that holds it, both open.
struct OwnFolder {
  UniqueFd parent;    // the folder that holds it
  UniqueFd fd;        // the folder; invalid when it could not be had
  std::string name;   // its name in `parent`
  std::string path;   // its path, normalised
  std::string error;  // why it could not be had, naming the path
};

// Opens the program's own folder `path`, making the missing levels private to the user.
// The levels up to `base` (the user's cache folder when empty), or up to the folder that
// holds `path` when `path` does not lie below `base`, are taken as they are, since the
// user may keep them anywhere, and made when missing. Every level below is opened without
// following a link: a link standing where one of them belongs is removed as itself (what
// it points to is never touched) and a folder made in its place. Fails with the error for
// "" and "/", when a file or other entry stands where a level belongs (it stays), and
// when a level cannot be opened or made.
OwnFolder openOwnFolder(const std::string& path, const std::string& base = {});

// Opens the folder `name` (one level) inside the open folder `parentFd` as openOwnFolder()
// opens each level below its base; invalid, and *error naming `path`, when it cannot.
UniqueFd openOwnLevel(int parentFd, const std::string& name, const std::string& path,
                      std::string* error);

// A listing stream over the open folder `folder`, which it takes over; null when
// `folder` is not an open folder.
DirHandle openFolderStream(UniqueFd folder);

// Empties `folder`: every sub-folder with its contents and every file goes,
// read-only items included; the folder itself stays. A link inside is deleted as
// a link, never followed; a link at `folder` itself is left alone. Errors are
// ignored: what cannot be deleted stays and the rest still goes.
void RemoveDir(const std::string& folder);

// Empties the open folder `folder` like RemoveDir(); nothing when it is not open.
void emptyFolder(UniqueFd folder);

// Deletes the entry `name` of the open folder `dirFd` like KillPath(): a folder with
// its contents, anything else (a link included) as itself. False when it stays.
bool removeEntry(int dirFd, const std::string& name);

// Deletes the file, link or folder (with its contents) at `path` for good; a link
// goes itself, its target stays. Returns true on success, false when nothing was
// there or something could not be deleted.
bool KillPath(const std::string& path);

// True when the attributes of `path` can be read: a file or a folder is there.
bool folderExists(const std::string& path);

// Makes sure that what stands at `name` in the open folder `dirFd` is a regular
// file or nothing: a link, a folder, a pipe or a socket there goes as itself (a
// link's target is never touched). Returns false when such an entry cannot be removed.
bool replaceIfNotARegularFile(int dirFd, const std::string& name);

// True when the entry `name` of the open folder `dirFd` counts as a file: a regular
// file, or a link whose target is not a folder (a dangling link included).
bool isFileEntry(int dirFd, const char* name);

// A second descriptor of the open folder `folderFd`, with a reading position of its own
// (a listing on it starts at the beginning); invalid when it cannot be had.
UniqueFd reopenFolder(int folderFd);

// A folder the program holds open, with the path it was opened at: a path in it (the
// folder's path, "/", a name) stands for that entry of the open folder, whatever stands at
// the folder's path by the time the path is used.
struct HeldFolder {
  std::string path;  // without trailing separators
  int fd = -1;
};

// "/proc/self/fd/<folderFd>/<name>": the entry `name` of the open folder `folderFd` as a
// path that this process resolves through the descriptor, for a library or a program that
// takes only paths (a program must inherit the descriptor under the same number).
std::string pathInOpenFolder(int folderFd, const std::string& name);

// `path` as reached through the held folder it names as its folder (pathInOpenFolder); `path`
// as it is when its folder is none of `held`.
std::string reachedThrough(const std::string& path, const std::vector<HeldFolder>& held);

// Creates every missing folder level of `path` (private to the user) and returns
// it normalised: with one trailing "/" and no doubled separators. Returns the
// normalised path even when a level could not be created.
std::string CreateFolderPath(const std::string& path);

// Creates `path` as a folder together with its missing parents (private to the
// user). Returns true when a folder is there afterwards.
bool createFolder(const std::string& path);

// What became of writing a file into place: Ok, or Failed with what failed and the
// system's error number (0 when there is none).
using FileResult = Outcome<Status>;

// Writes a copy of the regular file `from` at `to`, whole or not at all: the data goes
// into a new file in `to`'s folder (unnamed where the file system allows, else under a
// short hidden name), which takes the name `to` only once it is complete and on disk,
// replacing what stands there (a link at `to` is replaced, never written through). The
// copy gets the permissions of a new file: 0666 less the umask. When anything fails,
// what stood at `to` is exactly as it was and nothing is left beside it. With `sync`
// false the data is not forced to disk before the rename, as a move within one file
// system does not force it either.
FileResult copyIntoPlace(const std::string& from, const std::string& to, bool sync = true);

// Copies the file `from` to `to`, replacing what is at `to`: the source is only
// read, once, and never beyond the size it reported when it was opened; holes of
// a sparse source stay holes. The target is created new, so a link at `to` is
// replaced, never written through. Returns false (and leaves no partial target)
// when the source is not a readable regular file or the target cannot be written.
bool copyReplacing(const std::string& from, const std::string& to);

// copyReplacing() to the entry `toName` of the open folder `toFolder`.
bool copyReplacing(const std::string& from, int toFolder, const std::string& toName);

// Copies the first `size` bytes of the open file `in` (the size it reported when it
// was opened) to the new, empty file `out` and gives `out` that length; holes of a
// sparse source stay holes. False when reading or writing fails.
bool copyOpenFile(int in, off_t size, int out);

// Writes all of `data` to the descriptor `fd`, going on after interruptions and short
// writes. Returns false (errno set) when a write fails.
bool writeAll(int fd, std::string_view data);

// The first `limit` bytes of the file at `path`; empty when it cannot be read. Meant for
// small files such as those of /proc: a process that ends while its file is read makes
// the read fail, which counts as nothing read.
std::string readSmallFile(const std::string& path, std::size_t limit = std::size_t{1} << 20);

// The part of `path` after its last "/", or the whole text when it has none.
std::string GetFileNamePart(const std::string& path);

// The part of `path` up to and including its last "/", or "" when it has none.
std::string GetFolderPart(const std::string& path);

}  // namespace edorix::platform
