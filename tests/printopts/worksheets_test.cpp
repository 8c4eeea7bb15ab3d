// The worksheet selection's rules: the position texts, IsInList and ">>".
#include "printopts/worksheets.h"

#include <gtest/gtest.h>

namespace edorix::printopts {
namespace {

using Names = std::vector<std::string>;

TEST(SheetPositions, NumberedFromOne) {
  EXPECT_EQ(sheetPositionText(0), "第-1-个工作表");
  EXPECT_EQ(sheetPositionText(kSheetPositions - 1), "第-301-个工作表");
}

TEST(IsInList, ExactTextOfAnyEntry) {
  const struct {
    std::string text;
    Names list;
    ListMatch expected;
  } cases[] = {
      {"Sheet1", {"Sheet1", "Sheet2"}, ListMatch::Be},
      {"Sheet2", {"Sheet1", "Sheet2"}, ListMatch::Be},
      {"sheet1", {"Sheet1"}, ListMatch::NotBe},  // letter case counts
      {"Sheet", {"Sheet1"}, ListMatch::NotBe},   // no part matches
      {"", {"Sheet1"}, ListMatch::NotBe},
      {"Sheet1", {}, ListMatch::EmptyList},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInList(c.text, c.list), c.expected) << c.text;
}

TEST(MoveAll, AddsOnlyNamesNotChosenYetEachOnce) {
  const struct {
    Names available;
    Names chosen;
    Names added;
  } cases[] = {
      // An empty choice takes the whole list as it is, duplicates included.
      {{"A", "B", "A"}, {}, {"A", "B", "A"}},
      {{"A", "B", "C"}, {"B"}, {"A", "C"}},
      // The chosen list grows during the pass: a repeated name is added once.
      {{"A", "C", "A", "C"}, {"B"}, {"A", "C"}},
      {{"A"}, {"A", "A"}, {}},
      {{}, {"A"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(namesToAddAll(c.available, c.chosen), c.added);
}

TEST(WorksheetNames, KeepFirstOccurrencesAndDropTheMarker) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(dedupeWithMarker({"Sheet1", "Sheet2", "Sheet1", "Sheet1"}),
            Names({"Sheet1", "Sheet2"}));
  EXPECT_EQ(dedupeWithMarker({"Sheet1", "sheet1"}), Names({"Sheet1", "sheet1"}));
  EXPECT_EQ(dedupeWithMarker({"tarnwellzhan", "A"}), Names({"A"}));
  EXPECT_EQ(dedupeWithMarker({}), Names());
}

}  // namespace
}  // namespace edorix::printopts
