// `edorix convert` with arguments it does not understand: exit status 2, a message that
// names the problem, and no office started; a merged file named like a document, refused
// before an office starts; --help tells the options and exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using edorix::test::ProgramRun;
using edorix::test::TempDir;
using edorix::test::writeFile;

namespace {

class ConvertUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    writeFile(document, "never opened");
  }

  ProgramRun convert(std::vector<std::string> args) {
    args.insert(args.begin(), {EDORIX_PROGRAM, "convert"});
    return edorix::test::runProgram(args);
  }

  TempDir dir;
  const std::string document = dir / "a.docx";
};

TEST_F(ConvertUsage, ArgumentsNotUnderstoodEndWithStatusTwoAndNoOffice) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{}, "no FILE or FOLDER given"},
      {{"--bogus", document}, "unknown option '--bogus'"},
      {{"--out"}, "--out needs a value"},
      {{"--out", dir.path(), "--merge", dir / "m.pdf", document},
       "--merge cannot go with another of --beside, --out, --merge, --print"},
      {{"--merge", dir / "m.txt", document}, "--merge takes a file name ending in .pdf"},
      {{"--paper", "Letter", document}, "--paper takes A0, A1, A2, A3, A4 or A5, not 'Letter'"},
      {{"--orientation=sideways", document},
       "--orientation takes default, landscape or portrait, not 'sideways'"},
      {{"--fit", "height", document}, "--fit takes width or page, not 'height'"},
      {{"--area", "some", document}, "--area takes auto, all or print, not 'some'"},
      {{"--sheets", "first", document}, "--sheets takes all, not 'first'"},
      {{"--sheet-positions", "1,0", document},
       "--sheet-positions takes positions from 1 to 255 separated by commas, not '1,0'"},
      {{"--sheet-names", "A,,B", document}, "--sheet-names takes sheet names separated by commas"},
      {{"--jobs", "0", document}, "--jobs takes a number from 1 to 64, not '0'"},
      {{"--format", "xml", document}, "--format takes tsv or json, not 'xml'"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = convert(c.args);
    EXPECT_EQ(run.status, 2) << c.problem;
    EXPECT_EQ(run.output, "") << c.problem;
    EXPECT_EQ(run.errors, "edorix convert: " + c.problem +
                              "\nUsage: edorix convert [OPTION]... FILE|FOLDER...\n"
                              "Try 'edorix convert --help' for more.\n");
  }
  // An office would have made its profile below the cache folder.
  EXPECT_FALSE(fs::exists(dir / "cache"));
  EXPECT_FALSE(fs::exists(dir / "a.pdf"));
}

// A merged file named like a document would take its place: the run fails before any
// office starts, with one record, for the merged file, that says why.
TEST_F(ConvertUsage, AMergedFileNamedLikeADocumentIsRefusedBeforeAnyOfficeStarts) {
  const std::string letter = dir / "Proposal.docs/letter.pdf";
  writeFile(letter, "the letter itself");
  fs::create_directories(dir / "home");
  const ProgramRun run = convert({"--merge", letter, document, letter});
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_EQ(run.output, "path\tstatus\tpages\toutput\tcause\n" + letter +
                            "\tfailed\t\t\tthe PDF would replace the document itself\n");
  EXPECT_EQ(edorix::test::readFile(letter), "the letter itself");
  EXPECT_FALSE(fs::exists(dir / "cache"));
}

TEST_F(ConvertUsage, HelpTellsOptionsDefaultsAndExitStatuses) {
  const ProgramRun run = convert({"--help", document});
  EXPECT_EQ(run.status, 0);
  for (const char* text : {"--out DIR", "--merge FILE.pdf", "--jobs N", "400 MB", "name (2).pdf",
                           "Exit status: 0", "2 for a usage error"})
    EXPECT_NE(run.output.find(text), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "cache"));
}

}  // namespace
