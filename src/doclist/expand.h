#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Folder expansion of the DocumentList after a drop and by the folder expansion
// command, and the removal of duplicate entries that follows it.
namespace edorix::doclist {

// How a failure is met: a drop goes on after it, the expansion command stops there.
enum class ExpandMode { Drop, Command11 };

// Outcome of ExpandFolderEntries.
struct ExpandResult {
  enum class Status { Completed, StoppedAtShortEntry };
  Status status = Status::Completed;
  std::size_t index = 0;  // the entry that stopped the expansion

  bool completed() const { return status == Status::Completed; }
  // A short English description of the outcome.
  std::string description() const;
};

// The ten patterns of a drop on List2, in their order.
const std::vector<std::string>& dropPatterns();
// The six patterns of Command11, in their order.
const std::vector<std::string>& command11Patterns();

// True when the fourth-last character (characters, not bytes) is not a full stop;
// also true for an entry shorter than four characters, which has no such character.
bool isFolderLike(const std::string& entry);

// Visits the entries present now from the last to the first and runs FindFilesAPI
// with every pattern on each folder-like, non-empty entry, appending the documents
// found; entries stay where they are. In Command11 mode an entry shorter than four
// characters stops the visit at once (what was appended before stays); in Drop mode
// such an entry is searched like any other folder-like one.
ExpandResult ExpandFolderEntries(std::vector<std::string>& list,
                                 const std::vector<std::string>& patterns, ExpandMode mode);

// Removes every later copy of an entry (exact, case-sensitive comparison), keeping
// the first occurrence and the order of the survivors; linear in the list length.
void RemoveDuplicateEntries(std::vector<std::string>& list);

}  // namespace edorix::doclist
