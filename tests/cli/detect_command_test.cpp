// `edorix detect` as a user runs it, on the real program: which documents a folder or a
// list of files gives, one record each with the window's rows, in TSV or JSON lines,
// and the exit status for paths that cannot be read and for arguments not understood.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;
using edorix::test::appXml;
using edorix::test::fixture;
using edorix::test::ProgramRun;
using edorix::test::TempDir;
using edorix::test::writeFile;
using edorix::test::writeOfficePackage;

namespace {

constexpr const char* kHeader = "path\trow\tapplication\tapp_version\n";
constexpr const char* kWpsApplication =
    "WPS Office_11.1.0.10700_F1E327BC-269C-435d-A152-05C5408002CA";

ProgramRun detect(std::vector<std::string> args, const std::string& program = EDORIX_PROGRAM) {
  args.insert(args.begin(), {program, "detect"});
  return edorix::test::runProgram(args);
}

// A folder of each kind of input, and the TSV line each document gets.
class DetectCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Were a window started, no display plugin of this name could serve it.
    ::setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
    ASSERT_FALSE(fixture("tika/testWPSAttachment.docx").empty());
    fs::create_directories(tree + "/sub");
    writeFile(tree + "/old.xls", "a legacy workbook is never opened");
    ASSERT_TRUE(writeOfficePackage(tree + "/report.xlsx", appXml("Microsoft Excel", "16.1200")));
    ASSERT_TRUE(writeOfficePackage(tree + "/talk.pptx", appXml("Microsoft PowerPoint", "16.0000")));
    ASSERT_TRUE(writeOfficePackage(latin1, appXml("Microsoft Office Word", "16.0000")));
    fs::copy_file(fixture("tika/testWPSAttachment.docx"), tree + "/sub/wps.docx");
    writeFile(tree + "/sub/broken.docx", "PK\x03\x04 and then nothing of a zip");
  }
  void TearDown() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

  TempDir dir;
  const std::string tree = dir / "tree";
  const std::string latin1 = tree + "/caf\xE9.docx";  // a name that is not UTF-8
  const std::string legacyLine = tree + "/old.xls\t早期版本，不判定\t\t\n";
  const std::string microsoftLine = tree +
                                    "/report.xlsx\tMicrosoft Excel2007\\nMicrosoft Excel2016\t"
                                    "Microsoft Excel\t16.1200\n";
  const std::string latin1Line =
      latin1 + "\tMicrosoft Office Word2016\tMicrosoft Office Word\t16.0000\n";
  const std::string damagedLine = tree + "/sub/broken.docx\t\t\t\n";
  const std::string wpsLine = tree + "/sub/wps.docx\tWPS2007\t" + kWpsApplication + "\t\n";
};

TEST_F(DetectCommand, RecordsAndExitStatusForEachKindOfInput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string output;
    std::string error;  // what standard error says
  };
  const auto usage = [](const std::string& problem) {
    return "edorix detect: " + problem +
           "\nUsage: edorix detect [--format tsv|json] PATH...\nTry 'edorix detect --help' for "
           "more.\n";
  };
  fs::create_directories(dir / "links");
  fs::create_symlink("/nonexistent/report.docx", dir / "links/gone.docx");
  const std::vector<Case> cases = {
      {"a folder: *.xls, then *.doc of the whole tree, each folder before its subfolders; "
       "the .pptx is left out by the type filter",
       {tree},
       0,
       kHeader + legacyLine + microsoftLine + latin1Line + damagedLine + wpsLine,
       ""},
      {"files in the order given, the .pptx left out",
       {tree + "/sub/wps.docx", tree + "/talk.pptx", tree + "/old.xls", tree + "/sub/broken.docx"},
       0,
       kHeader + wpsLine + legacyLine + damagedLine,
       ""},
      {"a path that cannot be read is named, the others are still detected",
       {tree + "/missing.docx", tree + "/old.xls"},
       1,
       kHeader + legacyLine,
       "edorix detect: " + tree + "/missing.docx: No such file or directory\n"},
      {"a broken link found in a folder is a document that cannot be read",
       {dir / "links"},
       1,
       kHeader + (dir / "links/gone.docx\t\t\t\n"),
       "edorix detect: " + (dir / "links/gone.docx: cannot open: No such file or directory\n")},
      {"no path", {}, 2, "", usage("no PATH given")},
      {"an unknown option", {"--fast", tree}, 2, "", usage("unknown option '--fast'")},
      {"an unknown format",
       {"--format", "xml", tree},
       2,
       "",
       usage("--format takes tsv or json, not 'xml'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = detect(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.error);
  }
}

// A folder below the one given that cannot be searched is named; the rest is detected.
TEST_F(DetectCommand, AFolderThatCannotBeSearchedIsNamed) {
  const std::string top = dir / "top";
  fs::create_directories(top + "/private");
  ASSERT_TRUE(writeOfficePackage(top + "/a.docx", appXml("Microsoft Office Word", "16.0000")));
  ASSERT_TRUE(writeOfficePackage(top + "/private/b.docx", appXml("Microsoft Excel", "16.0000")));
  // A copy of the program inside the folder handed over: the build folder may lie below
  // a folder the unprivileged user cannot enter.
  const std::string program = dir / "edorix";
  fs::copy_file(EDORIX_PROGRAM, program);
  const std::string result = edorix::test::asUnprivilegedUser(dir.path(), [&] {
    fs::permissions(top + "/private", fs::perms::none);
    const ProgramRun run = detect({top}, program);
    return std::to_string(run.status) + "\n" + run.output + run.errors;
  });
  fs::permissions(top + "/private", fs::perms::owner_all);
  EXPECT_EQ(result, "1\n" + std::string(kHeader) + top +
                        "/a.docx\tMicrosoft Office Word2016\tMicrosoft Office Word\t16.0000\n"
                        "edorix detect: " +
                        top + "/private/: cannot search: Permission denied\n");
}

// JSON lines carry the same records; every line is valid JSON, and a byte that is not
// UTF-8 is written as the surrogate escape that gives it back.
TEST_F(DetectCommand, JsonLinesCarryTheSameRecords) {
  const ProgramRun run =
      detect({"--format=json", tree + "/report.xlsx", latin1, tree + "/old.xls"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.output,
      "{\"path\":\"" + tree +
          "/report.xlsx\",\"row\":\"Microsoft Excel2007\\nMicrosoft Excel2016\","
          "\"application\":\"Microsoft Excel\",\"app_version\":\"16.1200\"}\n"
          "{\"path\":\"" +
          tree +
          "/caf\\udce9.docx\",\"row\":\"Microsoft Office Word2016\","
          "\"application\":\"Microsoft Office Word\",\"app_version\":\"16.0000\"}\n"
          "{\"path\":\"" +
          tree +
          "/old.xls\",\"row\":\"早期版本，不判定\",\"application\":\"\",\"app_version\":\"\"}\n");
  std::size_t lines = 0;
  for (const QByteArray& line : QByteArray::fromStdString(run.output).split('\n')) {
    if (line.isEmpty()) continue;
    ++lines;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_EQ(document.object().keys(), (QStringList{"app_version", "application", "path", "row"}));
  }
  EXPECT_EQ(lines, 3u);
}

TEST_F(DetectCommand, HelpTellsTheFormatsAndTheExitStatus) {
  const ProgramRun run = detect({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* part : {"Usage: edorix detect [--format tsv|json] PATH...", "--format json",
                           "\\udcXX", "Exit status: 0", "2 for a usage error"})
    EXPECT_NE(run.output.find(part), std::string::npos) << part;
}

}  // namespace
