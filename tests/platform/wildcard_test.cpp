// Windows-style wildcard matching of file names, short 8.3 names included.
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace edorix::platform {
namespace {

TEST(MatchesPattern, FollowsWindowsMatchingWithShortNames) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"report.xls", "*.xls", true},
      {"REPORT.XLS", "*.xls", true},
      {"Report.XlS", "*.XLS", true},
      {"report.xlsx", "*.xls", true},
      {"macro.xlsm", "*.xls", true},
      {"Report.XLSX", "*.XLS", true},
      {"report.xlsx", "*.xlsx", true},
      {"report.xls", "*.xlsx", false},
      {"report.xl", "*.xls", false},
      {"report.xlsx.bak", "*.xls", false},
      {"a.b.doc", "*.doc", true},
      {"notes.docx", "*.doc", true},
      {"talk.pptx", "*.ppt", true},
      {"talk.pptx", "*.doc", false},
      {".xlsx", "*.xls", false},
      {"a.doc", "?.doc", true},
      {"ab.doc", "?.doc", false},
      {"报告.doc", "??.doc", true},
      {"报告.doc", "?.doc", false},
      {"ÄRGER.xls", "ärger.XLS", true},
      {"Отчёт.DOC", "отчёт.doc", true},
      {"ｒｅｐｏｒｔ.xls", "ＲＥＰＯＲＴ.xls", true},
      {"plan 2024 final.xls", "plan*final.xls", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches)
        << c.name << " against " << c.pattern;
  }
}

// A link back to its own folder or to an ancestor is counted but not entered again; a
// broken link counts as a folder, yields nothing, and is still appended when its name
// matches; a link to a folder elsewhere is followed.

}  // namespace
}  // namespace edorix::platform
