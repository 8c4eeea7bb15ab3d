#pragma once

#include <string>

// The autosave folder, where the PDFs of a merge are gathered before they are
// merged, and the routine that empties it.
namespace edorix::convert {

// The autosave folder inside the merged files' folder `paginorFolder`
// (~/paginor/ for the user): "<paginorFolder>/autosave/".
std::string autosaveFolder(const std::string& paginorFolder);

// ClearAutosaveFolder: deletes every file of `folder` whose name does not begin
// with "." (a hidden file stays). A file here is what a listing of files shows: a
// regular file, or a link whose target is not a folder; a link goes as itself and
// its target is never touched. Folders, links to folders and other kinds of entry
// stay. A link at `folder` itself is not followed (nothing is deleted then).
// Failures are ignored: what cannot be deleted stays and the rest still goes. One
// call empties what repeated passes over a changing listing would.
void ClearAutosaveFolder(const std::string& folder);

}  // namespace edorix::convert
