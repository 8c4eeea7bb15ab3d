#include "printopts/worksheets.h"

#include <unordered_set>

namespace edorix::printopts {

std::string sheetPositionText(int index) { return "第-" + std::to_string(index + 1) + "-个工作表"; }

ListMatch IsInList(const std::string& text, const std::vector<std::string>& list) {
  if (list.empty()) return ListMatch::EmptyList;
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
    if (*entry == text) return ListMatch::Be;
  return ListMatch::NotBe;
}

std::vector<std::string> namesToAddAll(const std::vector<std::string>& available,
                                       const std::vector<std::string>& chosen) {
  if (chosen.empty()) return available;
  std::vector<std::string> grown = chosen;
  std::vector<std::string> added;
  for (const std::string& name : available) {
    if (IsInList(name, grown) != ListMatch::NotBe) continue;
    grown.push_back(name);
    added.push_back(name);
  }
  return added;
}

std::vector<std::string> dedupeWithMarker(std::vector<std::string> names) {
  // Later copies are marked first, then every marker goes: what remains is the
  // first occurrence of each name, and a name that was the marker text goes too.
  std::unordered_set<std::string> seen;
  for (auto& name : names)
    if (!seen.insert(name).second) name = kPlaceholderMarker;
  std::erase(names, std::string(kPlaceholderMarker));
  return names;
}

SheetMode sheetMode(bool byName, bool allSheets) {
  if (byName) return SheetMode::ByName;
  return allSheets ? SheetMode::All : SheetMode::ByPosition;
}

}  // namespace edorix::printopts
