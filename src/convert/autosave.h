#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/filelock.h"
#include "platform/fs.h"

// The autosave folder, where the PDFs of a merge are gathered before they are
// merged, the check that it can be used, and the routine that empties it.
namespace edorix::convert {

// The autosave folder inside the merged files' folder `paginorFolder`
// (~/paginor/ for the user): "<paginorFolder>/autosave/".
std::string autosaveFolder(const std::string& paginorFolder);

// What stands at the merged files' folder and its autosave folder.
struct AutosaveCheck {
  enum class Status {
    Ok,       // both are real folders (made now when asked to create them)
    Missing,  // one of them is not there, and they were not to be created
    LinkAt,   // `path` is a link: nothing may be written, read or deleted through it
    Failed,   // `path` is no folder, or the system refused (`error`)
  };
  Status status = Status::Failed;
  std::string path;  // the folder at fault, for every status but Ok
  int error = 0;     // the errno when Failed; 0 when `path` is no folder
};

// Checks `paginorFolder` and its autosave folder without following a link at
// either (the folder that holds `paginorFolder` is trusted); with `create`, the
// missing ones are made (mode 0755: the user sees them). A merge may gather its
// PDFs there only when the status is Ok.
AutosaveCheck checkAutosaveFolder(const std::string& paginorFolder, bool create);

// The merged files' folder and its autosave folder as the check opened them, without
// following a link at either. A job holds them from its check to its end and writes, lists
// and deletes in these very folders, whatever stands at their paths by then: a link put
// at either afterwards is never written or read through.
struct AutosaveFolders {
  platform::UniqueFd paginor;
  platform::UniqueFd autosave;
  std::string paginorPath;   // the merged files' folder, without a trailing "/"
  std::string autosavePath;  // its autosave folder, without a trailing "/"

  // Both folders are open.
  explicit operator bool() const { return paginor && autosave; }
  // Both folders, for platform::reachedThrough().
  std::vector<platform::HeldFolder> held() const;
};

// Checks `paginorFolder` and its autosave folder as checkAutosaveFolder does and, when
// the check is Ok, leaves both open in `folders`.
AutosaveCheck openAutosaveFolders(const std::string& paginorFolder, bool create,
                                  AutosaveFolders& folders);

// ClearAutosaveFolder: deletes every file of `folder`, which is
// autosaveFolder(paginorFolder), whose name does not begin with "." (a hidden file
// stays). A file here is what a listing of files shows: a regular file, or a link
// whose target is not a folder; a link goes as itself and its target is never
// touched. Folders, links to folders and other kinds of entry stay. A link at
// `folder` itself or at the paginor folder that holds it is not followed: nothing
// is deleted then. Failures are ignored: what cannot be deleted stays and the
// rest still goes. One call empties what repeated passes over a changing listing
// would.
void ClearAutosaveFolder(const std::string& folder);

// ClearAutosaveFolder on the open autosave folder `folderFd`, whatever stands at its path.
void ClearAutosaveFolder(int folderFd);

// The lock file, in the merged files' folder, that a merging job holds for its whole run.
inline constexpr const char* kAutosaveLockName = ".edorix-autosave.lock";

// A merge's claim on the autosave folder: the check of its folders and, when they are
// real, the lock that keeps other jobs out for as long as it lives.
struct AutosaveClaim {
  AutosaveCheck check;
  AutosaveFolders folders;                 // open when the check is Ok
  std::optional<platform::FileLock> lock;  // held when the check is Ok and nobody else has it
  bool busy = false;                       // another job (of any process) holds it
};

// Claims the autosave folder of `paginorFolder` for a merge, creating the missing
// folders (mode 0755) and holding both open; a link at either is never followed (the
// check says LinkAt and no lock is taken). The lock is taken in the folder held.
AutosaveClaim claimAutosaveFolder(const std::string& paginorFolder);

// Empties the autosave folder of `paginorFolder` as ClearAutosaveFolder does, unless a
// job holds it or a link stands at either folder.
void clearAutosaveFolderIfFree(const std::string& paginorFolder);

}  // namespace edorix::convert
