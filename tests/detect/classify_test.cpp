#include "detect/classify.h"

#include <gtest/gtest.h>

using edorix::detect::ClassifyVersion;
using edorix::detect::isLegacyPath;
using edorix::detect::kUnrecognisedRow;
using Lines = std::vector<std::string>;

TEST(ClassifyVersion, MicrosoftAndWpsRules) {
  const std::string name50(50, 'n');
  std::string soft45;  // 45 characters of three bytes each
  for (int i = 0; i < 45; ++i) soft45 += "软";
  struct Case {
    const char* what;
    Lines lines;
    Lines rows;
  };
  const Case cases[] = {
      // Microsoft rule: the name after the first ":" of the first "Micro" line,
      // one row per version number in the last line, 2007 to 2016 in order.
      {"Excel 2010",
       {"Application:Microsoft Excel", "2010", "AppVersion:14.0000"},
       {"Microsoft Excel2010"}},
      {"2007 and 2016 from one last line",
       {"Application:Microsoft Excel", "2007", "2016", "AppVersion:12.16"},
       {"Microsoft Excel2007", "Microsoft Excel2016"}},
      {"all four",
       {"Application:Microsoft Word", "V:12141516"},
       {"Microsoft Word2007", "Microsoft Word2010", "Microsoft Word2013", "Microsoft Word2016"}},
      {"2013",
       {"Application:Microsoft Office PowerPoint", "AppVersion:15.0000"},
       {"Microsoft Office PowerPoint2013"}},
      {"no number in the last line: no row", {"Application:Microsoft Excel", "DocSecurity:0"}, {}},
      {"Micro in any line, the first one names",
       {"Company:Microsystems", "Application:Microsoft Excel", "AppVersion:16.0300"},
       {"Microsystems2016"}},
      {"text after the first colon only", {"vt:Micro:Soft", "AppVersion:12.0"}, {"Micro:Soft2007"}},
      {"name cut to 50 characters",
       {"Application:" + name50 + "Micro", "AppVersion:14"},
       {name50 + "2010"}},
      {"50 characters, not bytes",
       {"Application:Micro" + soft45 + "TAIL", "AppVersion:14"},
       {"Micro" + soft45 + "2010"}},
      // WPS rule: exactly one row from the second-to-last line.
      {"no WPS", {"Application:LibreOffice", "AppVersion:15.0"}, {kUnrecognisedRow}},
      {"WPS 10.", {"Application:WPS Office_10.1.0.6876", "DocSecurity:0"}, {"WPS2016"}},
      {"WPS 9.", {"Application:WPS Office 9.1", "X:0"}, {"WPS2013"}},
      {"WPS 6.", {"Application:WPS 6.0", "X:0"}, {"WPS2010"}},
      {"WPS 1.0", {"Application:WPS 1.0", "X:0"}, {"WPS2007"}},
      {"WPS 1.0.0.0", {"Application:WPS 1.0.0.0", "X:0"}, {"WPS2003"}},
      {"WPS other", {"Application:WPS 表格", "X:0"}, {"WPS---"}},
      {"the earlier test wins", {"Application:WPS 10.6.", "X:0"}, {"WPS2016"}},
      {"a marker of the last child hides the WPS line",
       {"Application:WPS 9.1", "2007", "AppVersion:12"},
       {kUnrecognisedRow}},
      {"one line", {"Application:WPS 9.1"}, {kUnrecognisedRow}},
      {"no lines", {}, {kUnrecognisedRow}},
      {"case-sensitive", {"Application:micro wps 9.1", "X:0"}, {kUnrecognisedRow}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyVersion(c.lines), c.rows) << c.what;
}

// Only the four exact endings are legacy; other letter cases and ".ppt" take the
// package path.
TEST(IsLegacyPath, LastFourCharactersExactly) {
  for (const char* legacy : {"/d/a.doc", "/d/a.DOC", "/d/a.xls", "/d/表.XLS", ".doc"})
    EXPECT_TRUE(isLegacyPath(legacy)) << legacy;
  for (const char* package :
       {"/d/a.Doc", "/d/a.XLs", "/d/a.ppt", "/d/a.docx", "/d/a.xlsx", "doc", "", "/d/a.doc "})
    EXPECT_FALSE(isLegacyPath(package)) << package;
}
