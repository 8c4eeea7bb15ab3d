// twp merges real PDFs in the order given and fails cleanly on bad input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using edorix::test::PdfPage;
using edorix::test::TempDir;

struct TwpRun {
  int status = -1;
  std::string error;
};

// Runs twp with `args`, standard error captured.
TwpRun twp(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> all{std::string(EDORIX_TWP_FOLDER) + "/twp"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string errorFile = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  TwpRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &run.status, 0);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.error = edorix::test::readFile(errorFile);
  return run;
}

std::vector<double> widths(const std::string& path) {
  std::vector<double> result;
  for (const auto& page : edorix::test::readPdfPages(path)) result.push_back(page.width);
  return result;
}

std::vector<std::string> listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Twp, MergesThePagesOfTheInputsInOrder) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}, {101, 200}});
  edorix::test::writePdf(dir / "b.pdf", {{300, 200}});
  edorix::test::writePdf(dir / "c.pdf", {{400, 200}, {401, 200}, {402, 200}});
  const TwpRun run = twp({dir / "b.pdf", dir / "a.pdf", dir / "c.pdf", dir / "b.pdf", "cat",
                          "output", dir / "all.pdf"},
                         dir);
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(widths(dir / "all.pdf"), (std::vector<double>{300, 100, 101, 400, 401, 402, 300}));
}

TEST(Twp, ReplacesAnExistingTargetEvenWhenItIsAnInput) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}});
  edorix::test::writePdf(dir / "b.pdf", {{300, 200}});
  const TwpRun run = twp({dir / "a.pdf", dir / "b.pdf", "cat", "output", dir / "a.pdf"}, dir);
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(widths(dir / "a.pdf"), (std::vector<double>{100, 300}));
}

TEST(Twp, BadInputEndsWithAMessageAndNoOutput) {
  TempDir dir;
  edorix::test::writePdf(dir / "good.pdf", {{100, 200}, {101, 200}});
  edorix::test::writeFile(dir / "garbage.pdf", "this is not a PDF at all\n");
  const std::string good = edorix::test::readFile(dir / "good.pdf");
  edorix::test::writeFile(dir / "truncated.pdf", good.substr(0, 20));
  edorix::test::writeFile(dir / "empty.pdf", "");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{dir / "good.pdf", dir / "missing.pdf", "cat", "output", dir / "out.pdf"}, "missing.pdf"},
      {{dir / "good.pdf", dir / "garbage.pdf", "cat", "output", dir / "out.pdf"}, "garbage.pdf"},
      {{dir / "truncated.pdf", "cat", "output", dir / "out.pdf"}, "truncated.pdf"},
      {{dir / "empty.pdf", "cat", "output", dir / "out.pdf"}, "empty.pdf"},
      {{"cat", "output", dir / "out.pdf"}, "no input"},
      {{dir / "good.pdf", dir / "out.pdf"}, "usage"},
      {{dir / "good.pdf", "cat", "output", dir / "no folder/out.pdf"}, "cannot write"},
  };
  for (const auto& c : cases) {
    const TwpRun run = twp(c.args, dir);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  }
  // Nothing was written: neither the target nor a partial file.
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"empty.pdf", "garbage.pdf", "good.pdf",
                                                    "stderr.txt", "truncated.pdf"}));
}

}  // namespace
