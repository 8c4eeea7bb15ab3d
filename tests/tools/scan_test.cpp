// edorix-scan as a user runs it: names and documents that hold line breaks, tabs,
// backslashes or bytes that are not UTF-8 cannot split or forge an output line; user
// actions are played on the real window and any control can be printed.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace {

using edorix::test::appXml;
using edorix::test::ProgramRun;
using edorix::test::TempDir;
using edorix::test::writeOfficePackage;

// Runs edorix-scan with `args`.
ProgramRun scan(const std::vector<std::string>& args) {
  std::vector<std::string> all{EDORIX_SCAN};
  all.insert(all.end(), args.begin(), args.end());
  return edorix::test::runProgram(all);
}

TEST(EdorixScan, FieldsEscapeLineBreaksTabsAndBackslashesAndKeepNameBytes) {
  TempDir dir;
  const std::string docs = dir / "docs";
  std::filesystem::create_directories(docs);
  const std::string twoLines = docs + "/two\nlines.docx";
  const std::string forged = docs + "/forged.docx";
  const std::string latin1 = docs + "/caf\xE9 b\\x.docx";
  ASSERT_TRUE(writeOfficePackage(twoLines, appXml("Microsoft Office Word", "12.0000")));
  ASSERT_TRUE(writeOfficePackage(forged, appXml("Microsoft\nL\t9\t/forged.docx\n#", "14.0000")));
  ASSERT_TRUE(writeOfficePackage(latin1, appXml("Microsoft Excel", "14.0000")));

  const std::string twoLinesField = docs + "/two\\nlines.docx";
  const std::string latin1Field = docs + "/caf\xE9 b\\\\x.docx";
  const std::string forgedRow = "Microsoft\\nL\\t9\\t/forged.docx\\n#2010";
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"--files", twoLines, forged, latin1},
       "L\t0\t" + twoLinesField + "\nL\t1\t" + forged + "\nL\t2\t" + latin1Field +
           "\nR\t0\tMicrosoft Office Word2007\nR\t1\t" + forgedRow +
           "\nR\t2\tMicrosoft Excel2010\nC\t共选择了3个文件\nT\t\n"},
      // The folder search lists by upper-cased name; the statistics keep their
      // escaped CR LF.
      {{"--folder", docs},
       "L\t0\t" + latin1Field + "\nL\t1\t" + forged + "\nL\t2\t" + twoLinesField +
           "\nR\t0\tMicrosoft Excel2010\nR\t1\t" + forgedRow +
           "\nR\t2\tMicrosoft Office Word2007\nC\t共选择了3个文件\n"
           "T\t查找到的文件数：3\\r\\n查找的目录数：0\\r\\n文件大小总共为：\\r\\n0字节\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--workspace", dir / "workspace"});
    const ProgramRun run = scan(args);
    EXPECT_EQ(run.status, 0) << c.args.front();
    EXPECT_EQ(run.output, c.output) << c.args.front();
  }
}

TEST(EdorixScan, PlaysActionsInOrderThroughTheHandlersAndDumpsControls) {
  TempDir dir;
  const std::string docs = dir / "docs";
  const std::string more = dir / "more";
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(more);
  ASSERT_TRUE(writeOfficePackage(docs + "/a.docx", appXml("Microsoft Office Word", "12.0000")));
  ASSERT_TRUE(writeOfficePackage(docs + "/b.docx", appXml("Microsoft Office Word", "14.0000")));
  ASSERT_TRUE(writeOfficePackage(more + "/c.xlsx", appXml("Microsoft Excel", "15.0000")));

  const ProgramRun run =
      scan({"--workspace", dir / "workspace", "--files", docs + "/a.docx", docs + "/b.docx",
            // b moves above a
            "--act", "select:List2=1", "--act", "click:Command8",
            // the first chooser is answered, the next ones are cancelled
            "--act", "click:addfolder", "--act", "click:addfolder", "--act", "select:eng", "--act",
            "click:addfolder", "--act", "uncheck:wfile", "--act", "text:Text6=one\ttwo", "--act",
            "select:List2=2", "--act", "wait:10", "--choose-folder", more, "--dump", "List2",
            "--dump", "List8", "--dump", "wfile", "--dump", "Text6", "--dump", "Form1.eng",
            "--dump", "addfile", "--dump", "Timer1"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string a = docs + "/a.docx";
  const std::string b = docs + "/b.docx";
  const std::string c = more + "/c.xlsx";
  EXPECT_EQ(run.output,
            "M\tEdorix\t请选择目录\n"
            "M\tEdorix\tPlease select folder\n"
            "L\t0\t" +
                b + "\nL\t1\t" + a + "\nL\t2\t" + c +
                "\n"
                "R\t0\tMicrosoft Office Word2010\nR\t1\tMicrosoft Office Word2007\n"
                "R\t2\tMicrosoft Excel2013\n"
                "C\tone\\ttwo\n"
                "T\t查找到的文件数：1\\r\\n查找的目录数：0\\r\\n文件大小总共为：\\r\\n0字节\n"
                "D\tList2\t\t" +
                c +
                "\tev\n"
                "D\tList2\t0\t" +
                b + "\t-\nD\tList2\t1\t" + a + "\t-\nD\tList2\t2\t" + c +
                "\ts\n"
                "D\tList8\t\tMicrosoft Excel2013\tev\n"
                "D\tList8\t0\tMicrosoft Office Word2010\t-\n"
                "D\tList8\t1\tMicrosoft Office Word2007\t-\n"
                "D\tList8\t2\tMicrosoft Excel2013\ts\n"
                "D\twfile\t\tWord\tev\n"
                "D\tText6\t\tone\\ttwo\tev\n"
                "D\tForm1.eng\t\teng\tevc\n"
                "D\taddfile\t\tAdd files\tev\n"
                "D\tTimer1\t\t1000\tdh\n");
}

// A job played headless: the stop button pressed as the job reaches the first
// document, the question answered Yes, so the job ends before any output.
TEST(EdorixScan, PlaysAJobAndPressesItsStopButtonAtADocument) {
  TempDir dir;
  const std::string a = dir / "a.docx";
  ASSERT_TRUE(writeOfficePackage(a, appXml("Microsoft Office Word", "12.0000")));

  const ProgramRun run =
      scan({"--workspace", dir / "workspace", "--files", a, "--act", "select:List2=0", "--act",
            "stop-at:1", "--act", "click:Command2", "--answer", "yes", "--dump", "Form3.List1",
            "--dump", "Form3.List4"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output.substr(0, run.output.find("L\t")),
            "M\tEdorix\t确定要终止打印吗？\nM\tEdorix\t您已经成功停止了打印进程！\n");
  EXPECT_NE(run.output.find("D\tForm3.List1\t\t\tev\nD\tForm3.List4\t\t\tev\n"), std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "a.pdf"));
}

TEST(EdorixScan, AnUnknownActionOrControlEndsWithStatusTwoAndSaysWhich) {
  TempDir dir;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--act", "press:addfile"}, "unknown action \"press\""},
      {{"--act", "select:List2=first"}, "the index is not a whole number"},
      {{"--act", "click:addfile=1"}, "takes no =INDEX"},
      {{"--act", "click:NoSuchButton"}, "no control named \"NoSuchButton\""},
      {{"--act", "click:Text6"}, "Text6 is a QLineEdit, which cannot be clicked"},
      {{"--act", "select:List2=0"}, "List2 has no entry 0"},
      {{"--dump", "Form9.List1"}, "no window named \"Form9\""},
      {{"--act", "stop-at:0"}, "the document is not a number from 1 on"},
      {{"--dump", "Form1.NoSuchList"}, "no control named \"NoSuchList\""},
      {{"--answer", "maybe"}, "--answer takes yes or no"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<std::string> all = args;
    all.insert(all.begin(), {"--workspace", dir / "workspace"});
    const ProgramRun run = scan(all);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find("D\t"), std::string::npos) << run.output;
  }
}

}  // namespace
