#pragma once

#include <string>
#include <vector>

// The rules of the worksheet selection: the numbered positions of `sheet000`, the
// name moves between the available names (`List3`) and the chosen ones (`List4`),
// and the sheet mode the conversion job reads from the panel.
namespace edorix::printopts {

// How many numbered positions `sheet000` offers.
inline constexpr int kSheetPositions = 301;

// The text of position entry `index` (counted from 0): "第-", index + 1, "-个工作表".
std::string sheetPositionText(int index);

// The answer of IsInList.
enum class ListMatch {
  Be,         // the text equals an entry
  NotBe,      // it equals none
  EmptyList,  // the list has no entries (no caller asks about an empty list)
};

// IsInList: whether `text` equals an entry of `list`, exact comparison, searched
// from the last entry to the first.
ListMatch IsInList(const std::string& text, const std::vector<std::string>& list);

// The names `>>` appends to `chosen`: all of `available` in order when `chosen` is
// empty; otherwise, in the order of `available`, each name `chosen` does not hold
// yet, `chosen` growing as names are added (so a name is added at most once).
std::vector<std::string> namesToAddAll(const std::vector<std::string>& available,
                                       const std::vector<std::string>& chosen);

// The placeholder written over duplicate worksheet names while they are removed.
inline constexpr const char* kPlaceholderMarker = "tarnwellzhan";

// The worksheet names with later copies removed (exact comparison, order kept);
// names equal to the placeholder marker are removed as well.
std::vector<std::string> dedupeWithMarker(std::vector<std::string> names);

// What the job prints of each workbook.
enum class SheetMode {
  ByName,      // `Check1` checked: the sheets named in `List4`
  All,         // `allsheet` selected: every sheet
  ByPosition,  // otherwise: the positions checked in `sheet000`
};

// The sheet mode from the by-name switch and the `allsheet` option.
SheetMode sheetMode(bool byName, bool allSheets);

}  // namespace edorix::printopts
