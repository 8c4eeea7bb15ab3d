#include "doclist/expand.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

using edorix::doclist::command11Patterns;
using edorix::doclist::dropPatterns;
using edorix::doclist::ExpandFolderEntries;
using edorix::doclist::ExpandMode;
using edorix::doclist::ExpandResult;
using edorix::doclist::RemoveDuplicateEntries;
using edorix::test::TempDir;
using edorix::test::writeFile;
using testing::ElementsAre;

namespace {

using List = std::vector<std::string>;

TEST(IsFolderLike, LooksAtTheFourthLastCharacter) {
  struct Case {
    std::string entry;
    bool folderLike;
  };
  const Case cases[] = {
      {"/a/x.xls", false},
      {"/a/y.xlsx", true},
      {"/data", true},
      {"/docs.old", false},
      {"/v1.2", true},
      {".doc", false},
      {"abc", true},  // shorter than four characters
      {"/", true},
      {"", true},
      {"/报告.doc", false},
      {"/x/报.表格式", false},  // characters, not bytes
      {"/x/a.报表格式", true},
      {"/数据", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edorix::doclist::isFolderLike(c.entry), c.folderLike) << c.entry;
  }
}

TEST(ExpandFolderEntries, DroppedFolderIsSearchedWithEveryPatternThenDeduplicated) {
  TempDir dir;
  const std::string data = dir / "data";
  writeFile(data + "/a.xls", "");
  writeFile(data + "/b.xlsx", "");
  writeFile(data + "/c.txt", "");
  const std::string a = data + "/a.xls";
  const std::string b = data + "/b.xlsx";

  List list = {data};
  EXPECT_TRUE(ExpandFolderEntries(list, dropPatterns(), ExpandMode::Drop).completed());
  // *.xls, *.xlsx, *.XLS and *.XLSX each find their files again; the folder stays.
  EXPECT_THAT(list, ElementsAre(data, a, b, b, a, b, b));
  RemoveDuplicateEntries(list);
  EXPECT_THAT(list, ElementsAre(data, a, b));
}

TEST(ExpandFolderEntries, DroppedFilesAreLeftAsTheyAre) {
  TempDir dir;
  writeFile(dir / "x.xls", "");
  writeFile(dir / "y.docx", "");
  List list = {dir / "x.xls", dir / "y.docx"};
  EXPECT_TRUE(ExpandFolderEntries(list, dropPatterns(), ExpandMode::Drop).completed());
  EXPECT_THAT(list, ElementsAre(dir / "x.xls", dir / "y.docx"));
}

// The visit runs from the last entry to the first: the later folder's documents come
// first, and a document already listed keeps its earlier place after de-duplication.
TEST(ExpandFolderEntries, LaterFolderIsSearchedFirst) {
  TempDir dir;
  writeFile(dir / "one/a.doc", "");
  writeFile(dir / "two/b.doc", "");
  List list = {dir / "two/b.doc", dir / "one", dir / "two"};
  ExpandFolderEntries(list, command11Patterns(), ExpandMode::Command11);
  RemoveDuplicateEntries(list);
  EXPECT_THAT(list, ElementsAre(dir / "two/b.doc", dir / "one", dir / "two", dir / "one/a.doc"));
}

// A drop searches an entry shorter than four characters like a folder; Command11 stops
// at it silently, keeping what the searches before it appended.
TEST(ExpandFolderEntries, ShortEntryStopsOnlyCommand11) {
  TempDir dir;
  writeFile(dir / "first/a.xls", "");
  writeFile(dir / "last/b.xls", "");
  const std::string shortEntry = "zz";  // searched relative to the working folder: nothing there
  struct Case {
    ExpandMode mode;
    const List& patterns;
    bool completed;
    List expected;
  };
  const Case cases[] = {
      {ExpandMode::Drop,
       dropPatterns(),
       true,
       {dir / "first", shortEntry, dir / "last", dir / "last/b.xls", dir / "last/b.xls",
        dir / "first/a.xls", dir / "first/a.xls"}},
      {ExpandMode::Command11,
       command11Patterns(),
       false,
       {dir / "first", shortEntry, dir / "last", dir / "last/b.xls"}},
  };
  for (const Case& c : cases) {
    List list = {dir / "first", shortEntry, dir / "last"};
    const ExpandResult result = ExpandFolderEntries(list, c.patterns, c.mode);
    EXPECT_EQ(result.completed(), c.completed);
    EXPECT_EQ(result.index, c.completed ? 0u : 1u);
    EXPECT_EQ(list, c.expected);
  }
  List withEmpty = {dir / "first", ""};
  EXPECT_FALSE(
      ExpandFolderEntries(withEmpty, command11Patterns(), ExpandMode::Command11).completed());
  EXPECT_TRUE(ExpandFolderEntries(withEmpty, dropPatterns(), ExpandMode::Drop).completed());
}

TEST(RemoveDuplicateEntries, KeepsFirstOccurrencesInOrder) {
  struct Case {
    List before;
    List after;
  };
  const Case cases[] = {
      {{"a", "b", "a", "c", "b", "a"}, {"a", "b", "c"}},
      {{"D:/x.xls", "d:/x.xls", "D:/X.xls"}, {"D:/x.xls", "d:/x.xls", "D:/X.xls"}},
      {{"same", "same", "same"}, {"same"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    List list = c.before;
    RemoveDuplicateEntries(list);
    EXPECT_EQ(list, c.after);
  }
}

}  // namespace
