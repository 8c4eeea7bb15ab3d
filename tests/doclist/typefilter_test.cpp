// The rules that end every addition: the type filter, the worksheet-name
// de-duplication and the selection-count message.
#include <gtest/gtest.h>

#include "doclist/typefilter.h"

namespace edorix::doclist {
namespace {

struct FilterCase {
  int excel;
  int word;
  const char* entry;
  bool stays;
};

TEST(TypeFilterTest, ExactCaseSubstringsOverTheWholePath) {
  const FilterCase cases[] = {
      // Excel and Word ticked, as after start-up.
      {1, 1, "/a/report.xlsx", true},
      {1, 1, "/a/letter.docx", true},
      {1, 1, "/a/talk.ppt", false},
      {1, 1, "/a/talk.pptx", false},
      {1, 1, "/docs/talk.pptx", true},  // the folder name contains "doc"
      {1, 1, "/a/OLD.Xls", false},
      {1, 1, "/work", false},  // a folder entry from a drop
      {1, 1, "/docs", true},
      // Only Excel: the tests carry the full stop.
      {1, 0, "book.xlsx", true},
      {1, 0, "BOOK.XLSX", true},
      {1, 0, "book.Xls", false},
      {1, 0, "/x.xls.bak/memo.doc", true},
      {1, 0, "/docs/letter.doc", false},
      // Only Word.
      {0, 1, "/a/letter.DOC", true},
      {0, 1, "/a/letter.Doc", false},
      {0, 1, "/a/book.xls", false},
      // Neither, or a grey box: everything stays.
      {0, 0, "/a/talk.pptx", true},
      {0, 0, "/work", true},
      {2, 1, "/a/talk.ppt", true},
      {1, 2, "/a/talk.ppt", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(keepsEntry(c.entry, {c.excel, c.word}), c.stays)
        << c.entry << " with efile=" << c.excel << " wfile=" << c.word;
}

TEST(TypeFilterTest, SelectionCountMessage) {
  EXPECT_EQ(selectionCountMessage(0), "共选择了0个文件");
  EXPECT_EQ(selectionCountMessage(3), "共选择了3个文件");
  EXPECT_EQ(selectionCountMessage(32767), "共选择了32767个文件");
}

}  // namespace
}  // namespace edorix::doclist
