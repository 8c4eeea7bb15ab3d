#pragma once

#include <optional>
#include <string>

#include "platform/filelock.h"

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

// The lock file, in the merged files' folder, that a merging job holds for its whole run.
inline constexpr const char* kAutosaveLockName = ".edorix-autosave.lock";

// A merge's claim on the autosave folder: the check of its folders and, when they are
// real, the lock that keeps other jobs out for as long as it lives.
struct AutosaveClaim {
  AutosaveCheck check;
  std::optional<platform::FileLock> lock;  // held when the check is Ok and nobody else has it
  bool busy = false;                       // another job (of any process) holds it
};

// Claims the autosave folder of `paginorFolder` for a merge, creating the missing
// folders (mode 0755); a link at either is never followed (the check says LinkAt and no
// lock is taken).
AutosaveClaim claimAutosaveFolder(const std::string& paginorFolder);

// Empties the autosave folder of `paginorFolder` as ClearAutosaveFolder does, unless a
// job holds it or a link stands at either folder.
void clearAutosaveFolderIfFree(const std::string& paginorFolder);

}  // namespace edorix::convert
