// edorix-scan as a user runs it: names and documents that hold line breaks, tabs,
// backslashes or bytes that are not UTF-8 cannot split or forge an output line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

extern char** environ;

namespace {

using edorix::test::appXml;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeOfficePackage;

struct ScanRun {
  int status = -1;
  std::string output;
};

// Runs edorix-scan with `args`; standard output captured, standard error dropped.
ScanRun scan(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> all{EDORIX_SCAN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string outputFile = dir / "stdout.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ScanRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &run.status, 0);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.output = readFile(outputFile);
  return run;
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
    const ScanRun run = scan(args, dir);
    EXPECT_EQ(run.status, 0) << c.args.front();
    EXPECT_EQ(run.output, c.output) << c.args.front();
  }
}

}  // namespace
