#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/filelock.h"
#include "platform/fs.h"

// The TempWorkspace: one package copy and one unpack folder below a per-user root,
// emptied after every package document, and the routines that clear and test it.
namespace edorix::detect {

// The five fixed paths of the workspace below `root` (normally
// platform::workspaceRoot()). All five are written in one letter case, so on a
// case-sensitive file system they still denote one folder tree. The workspace is
// reached from a trusted base folder; no link below that base is ever followed.
class TempWorkspace {
 public:
  // The workspace at `root`, reached from `base` (the cache root when none is
  // given), or from the folder that holds `root` when it does not lie below `base`.
  explicit TempWorkspace(std::string root, const std::string& base = {});

  // Opens the root folder as platform::openOwnFolder() does from the base: the base is
  // made when missing and so are the folders from it to the root (private to the
  // user); a link at any of those is removed as itself (its target is never touched)
  // and a real folder made in its place. An invalid descriptor when the root cannot be
  // had this way: a file stands in the way (it stays), or the root is "".
  platform::UniqueFd openRoot() const;

  // The names of the package copy and the unpack folder in the root, of the
  // metadata folder in the unpack folder, and of the metadata file in that.
  static constexpr const char* kPackageCopyName = "twaa.zip";
  static constexpr const char* kUnpackFolderName = "twaa";
  static constexpr const char* kMetadataFolderName = "docProps";
  static constexpr const char* kMetadataFileName = "app.xml";

  // The folder that holds the two items below: the root itself.
  const std::string& workFolder() const { return m_workFolder; }
  // root/twaa.zip: the copy of the document being examined.
  const std::string& packageCopy() const { return m_packageCopy; }
  // root/twaa: the unpacked members of the package copy.
  const std::string& unpackFolder() const { return m_unpackFolder; }
  // root/twaa/docProps: its existence marks a document as a readable package.
  const std::string& metadataFolder() const { return m_metadataFolder; }
  // root/twaa/docProps/app.xml: the extended-properties file.
  const std::string& metadataFile() const { return m_metadataFile; }

 private:
  std::string m_workFolder;
  std::string m_packageCopy;
  std::string m_unpackFolder;
  std::string m_metadataFolder;
  std::string m_metadataFile;
  std::string m_base;  // trusted: links in it are followed
};

// An exclusive claim on a TempWorkspace, so that two processes never use it at
// once: a flock() on a lock file in the WorkFolder. The kernel drops it when the
// holder exits or crashes, so a stale lock never blocks for ever.
class WorkspaceLock {
 public:
  // Takes the lock without waiting, opening the WorkFolder as openRoot() does and
  // creating the lock file when missing; a link, folder or other entry planted at
  // the lock file's path is removed as itself and a real lock file made anew.
  // Returns nothing while another process (or another open lock) holds it, or when
  // it cannot be had. `busy`, when given, tells the two cases apart: true while
  // another holder has it (worth waiting for), false when it cannot be had at all.
  static std::optional<WorkspaceLock> tryAcquire(const TempWorkspace& workspace,
                                                 bool* busy = nullptr);

  // The lock file's name inside the WorkFolder.
  static constexpr const char* kFileName = ".edorix.lock";

 private:
  explicit WorkspaceLock(platform::FileLock lock) : m_lock(std::move(lock)) {}
  platform::FileLock m_lock;
};

// A workspace root of one run's own, for when the shared WorkFolder cannot be
// locked: a new private folder inside `parent`, deleted with everything in it
// when the object goes.
class PrivateWorkspace {
 public:
  // Creates the folder (and `parent` when missing); nothing when it cannot.
  static std::optional<PrivateWorkspace> create(const std::string& parent);
  PrivateWorkspace(PrivateWorkspace&& other) noexcept;
  PrivateWorkspace& operator=(PrivateWorkspace&& other) noexcept;
  ~PrivateWorkspace();

  // The folder to use as a TempWorkspace root.
  const std::string& root() const { return m_root; }

 private:
  explicit PrivateWorkspace(std::string root) : m_root(std::move(root)) {}
  std::string m_root;
};

}  // namespace edorix::detect
