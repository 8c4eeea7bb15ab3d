// The merge runner starts twp directly: names reach it as they are and run nothing, and a
// path in a held folder reaches it through the open folder.
#include "platform/merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace edorix::platform {
namespace {

using edorix::test::TempDir;

MergeOptions quickOptions(int* eventRuns = nullptr) {
  MergeOptions options;
  options.programFolder = EDORIX_TWP_FOLDER;
  options.delay = std::chrono::milliseconds(0);
  if (eventRuns) options.processEvents = [eventRuns] { ++*eventRuns; };
  return options;
}

// The tool's argument vector: inputs in order, then `cat output` and the target, each
// path one argument as it is.
TEST(MergeArguments, InputsThenCatOutputAndTheTarget) {
  struct Case {
    std::vector<std::string> inputs;
    std::string target;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {{"/a/1.pdf", "/a/2.pdf"},
       "/o/m.pdf",
       {"/p/twp", "/a/1.pdf", "/a/2.pdf", "cat", "output", "/o/m.pdf"}},
      {{}, "/o/m.pdf", {"/p/twp", "cat", "output", "/o/m.pdf"}},
      {{"/a b/it's \"x\".pdf", "-r.pdf"},
       "/o/merged 1.pdf",
       {"/p/twp", "/a b/it's \"x\".pdf", "-r.pdf", "cat", "output", "/o/merged 1.pdf"}},
  };
  for (const auto& c : cases) EXPECT_EQ(mergeArguments("/p/twp", c.inputs, c.target), c.argv);
}

TEST(MergeRunner, NamesWithShellCharactersAreMergedAndNothingRuns) {
  TempDir dir;
  const std::string folder = dir / "out put; & $(touch x)";
  std::filesystem::create_directories(folder);
  const std::string first = folder + "/a b;touch PWNED1 & echo $(touch PWNED2) `touch PWNED3`.pdf";
  const std::string second = folder + "/it's \"quoted\" & | > <.pdf";
  edorix::test::writePdf(first, {{100, 200}, {110, 200}});
  edorix::test::writePdf(second, {{300, 200}});
  const std::string target = folder + "/merged $(touch PWNED4); 'x'.pdf";
  int eventRuns = 0;
  const MergeResult result = runMerge({first, second}, target, quickOptions(&eventRuns));
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(eventRuns, 1);
  const auto pages = edorix::test::readPdfPages(target);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].width, 100);
  EXPECT_EQ(pages[2].width, 300);
  // No command hidden in a name was run, here or in the current folder.
  const std::vector<std::string> planted{"PWNED1", "PWNED2", "PWNED3", "PWNED4", "x"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(std::count(planted.begin(), planted.end(), name), 0) << entry.path();
  }
  for (const auto& name : planted) EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

TEST(MergeRunner, ReportsTheToolsFailureAndWritesNoBatchFile) {
  TempDir dir;
  const MergeResult result = runMerge({dir / "missing.pdf"}, dir / "out.pdf", quickOptions());
  EXPECT_EQ(result.status, MergeStatus::ToolFailed);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.message.find("missing.pdf"), std::string::npos) << result.message;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_FALSE(std::filesystem::exists(std::string(EDORIX_TWP_FOLDER) + "/twpdfm.bat"));
}

// A path in a held folder reaches the tool through the open folder, which it inherits:
// a link put at the folder's path afterwards is neither read nor written through, and the
// tool's message names the folder by its path.
TEST(MergeRunner, PathsInHeldFoldersReachTheToolThroughTheOpenFolders) {
  TempDir dir;
  const std::string folder = dir / "pdfs";
  std::filesystem::create_directories(folder);
  edorix::test::writePdf(folder + "/a.pdf", {{100, 200}, {110, 200}});
  edorix::test::writePdf(folder + "/b.pdf", {{120, 200}});
  const UniqueFd held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held);
  // Another process moves the folder aside and puts a link to the victim's folder there.
  const std::string victim = dir / "victim";
  std::filesystem::create_directories(victim);
  edorix::test::writePdf(victim + "/a.pdf", {{333, 200}});
  std::filesystem::rename(folder, dir / "moved");
  std::filesystem::create_directory_symlink(victim, folder);
  const std::vector<std::string> before = edorix::test::treeSnapshot(victim);

  const std::vector<HeldFolder> folders{{folder, held.get()}};
  const MergeResult merged = runMerge({folder + "/a.pdf", folder + "/b.pdf"},
                                      folder + "/merged.pdf", quickOptions(), folders);
  ASSERT_TRUE(merged.ok()) << merged.message;
  const auto pages = edorix::test::readPdfPages(dir / "moved/merged.pdf");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].width, 100);
  EXPECT_EQ(pages[2].width, 120);
  EXPECT_EQ(edorix::test::treeSnapshot(victim), before);

  const MergeResult missing =
      runMerge({folder + "/gone.pdf"}, folder + "/merged.pdf", quickOptions(), folders);
  EXPECT_EQ(missing.status, MergeStatus::ToolFailed);
  EXPECT_NE(missing.message.find(folder + "/gone.pdf"), std::string::npos) << missing.message;
  EXPECT_EQ(missing.message.find("/proc/self/fd/"), std::string::npos) << missing.message;
}

TEST(MergeRunner, FindsTheToolInTheProgramFolderThenOnThePath) {
  EXPECT_EQ(findMergeTool(EDORIX_TWP_FOLDER), std::string(EDORIX_TWP_FOLDER) + "/twp");
  TempDir empty;
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string("relative:") + EDORIX_TWP_FOLDER).c_str(), 1);
  EXPECT_EQ(findMergeTool(empty.path()), std::string(EDORIX_TWP_FOLDER) + "/twp");
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(findMergeTool(empty.path()), "");
  const MergeResult missing = runMerge({}, empty / "out.pdf", MergeOptions{empty.path(), {}, {}});
  EXPECT_EQ(missing.status, MergeStatus::ToolMissing);
  setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
}  // namespace edorix::platform
