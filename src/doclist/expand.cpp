/*
 * Expands folder entries of the document list in place by searching each one with a fixed set of
 * patterns, then removes repeated entries. ExpandFolderEntries builds one FolderSearch per
 * folder-like entry and runs every pattern on it, appending the matches to the same list;
 * RemoveDuplicateEntries is the separate pass that drops later copies.
 */
#include "doclist/expand.h"

#include <string_view>
#include <unordered_set>
#include <utility>

#include "doclist/findfiles.h"
#include "platform/wildcard.h"

namespace edorix::doclist {

using platform::characterCount;
using platform::characterOffset;

std::string ExpandResult::description() const {
  if (completed()) return "every folder-like entry was searched";
  return "stopped at entry " + std::to_string(index) + ", shorter than four characters";
}

const std::vector<std::string>& dropPatterns() {
  static const std::vector<std::string> patterns = {"*.xls", "*.xlsx", "*.doc", "*.docx",
                                                    "*.XLS", "*.XLSX", "*.DOC", "*.DOCX",
                                                    "*.ppt", "*.pptx"};
  return patterns;
}

const std::vector<std::string>& command11Patterns() {
  static const std::vector<std::string> patterns = {"*.xls",  "*.xlsx", "*.doc",
                                                    "*.docx", "*.ppt",  "*.pptx"};
  return patterns;
}

bool isFolderLike(const std::string& entry) {
  const std::size_t count = characterCount(entry);
  if (count < 4) return true;
  // Example: "a.doc" has five characters and its second one is '.', so it counts as a file; "docs"
  // starts with 'd', so it is folder-like.
  return entry[characterOffset(entry, count - 4)] != '.';
}

ExpandResult ExpandFolderEntries(std::vector<std::string>& list,
                                 const std::vector<std::string>& patterns, ExpandMode mode) {
  // The callers show no statistics; the counters only satisfy the search.
  SearchCounters counters;
  // The bound is taken once, so the entries the searches append lie past it and are never visited
  // themselves.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (mode == ExpandMode::Command11 && characterCount(list[i]) < 4) {
      return {ExpandResult::Status::StoppedAtShortEntry, i};
    }
    if (list[i].empty() || !isFolderLike(list[i])) continue;
    // One walk serves every pattern; the copy of the entry is what gets the "/". The
    // sizes are shown nowhere, so the walk does not read them.
    const FolderSearch search(list[i], FileSizes::Ignore);
    for (const std::string& pattern : patterns) search.run(pattern, counters, list);
  }
  return {};
}

void RemoveDuplicateEntries(std::vector<std::string>& list) {
  std::vector<bool> keep(list.size());
  {
    // The views point into the strings of the list, so the set is dropped before any entry is
    // moved.
    std::unordered_set<std::string_view> seen;
    seen.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keep[i] = seen.insert(list[i]).second;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

}  // namespace edorix::doclist
