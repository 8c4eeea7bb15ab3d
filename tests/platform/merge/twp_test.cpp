// twp merges real PDFs in the order given and fails cleanly on bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/child_process.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace {

using edorix::test::PdfPage;
using edorix::test::ProgramRun;
using edorix::test::TempDir;

// Runs twp with `args`.
ProgramRun twp(const std::vector<std::string>& args) {
  std::vector<std::string> all{std::string(EDORIX_TWP_FOLDER) + "/twp"};
  all.insert(all.end(), args.begin(), args.end());
  return edorix::test::runProgram(all);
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
  const ProgramRun run = twp({dir / "b.pdf", dir / "a.pdf", dir / "c.pdf", dir / "b.pdf", "cat",
                              "output", dir / "all.pdf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(widths(dir / "all.pdf"), (std::vector<double>{300, 100, 101, 400, 401, 402, 300}));
  // The mode of any new file, not that of a private temporary one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "all.pdf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(Twp, ReplacesAnExistingTargetEvenWhenItIsAnInput) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}});
  edorix::test::writePdf(dir / "b.pdf", {{300, 200}});
  const ProgramRun run = twp({dir / "a.pdf", dir / "b.pdf", "cat", "output", dir / "a.pdf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(widths(dir / "a.pdf"), (std::vector<double>{100, 300}));
}

TEST(Twp, BadInputEndsWithAMessageAndNoOutput) {
  TempDir dir;
  edorix::test::writePdf(dir / "good.pdf", {{100, 200}, {101, 200}});
  edorix::test::writeFile(dir / "garbage.pdf", "this is not a PDF at all\n");
  const std::string good = edorix::test::readFile(dir / "good.pdf");
  edorix::test::writeFile(dir / "truncated.pdf", good.substr(0, 20));
  edorix::test::writeFile(dir / "empty.pdf", "");
  edorix::test::writePdf(dir / "no pages.pdf", {});
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.pdf");
  // A folder that holds a file where the output should go: only the final rename fails.
  edorix::test::writeFile(dir / "taken.pdf/inside", "kept");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{dir / "good.pdf", dir / "missing.pdf", "cat", "output", dir / "out.pdf"}, "missing.pdf"},
      {{dir / "good.pdf", dir / "garbage.pdf", "cat", "output", dir / "out.pdf"}, "garbage.pdf"},
      {{dir / "truncated.pdf", "cat", "output", dir / "out.pdf"}, "truncated.pdf"},
      {{dir / "empty.pdf", "cat", "output", dir / "out.pdf"}, "empty.pdf"},
      {{dir / "good.pdf", dir / "no pages.pdf", "cat", "output", dir / "out.pdf"},
       "no pages.pdf has no pages"},
      // Neither waits for a writer nor reads from a device for ever.
      {{dir / "pipe.pdf", "cat", "output", dir / "out.pdf"}, "pipe.pdf: not a regular file"},
      {{"/dev/zero", "cat", "output", dir / "out.pdf"}, "/dev/zero: not a regular file"},
      {{dir / "folder.pdf", "cat", "output", dir / "out.pdf"}, "folder.pdf: not a regular file"},
      {{"cat", "output", dir / "out.pdf"}, "no input"},
      {{dir / "good.pdf", dir / "out.pdf"}, "usage"},
      {{dir / "good.pdf", "cat", "output", dir / "no folder/out.pdf"}, "cannot write"},
      {{dir / "good.pdf", "cat", "output", dir / "taken.pdf"}, "cannot write"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = twp(c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // Nothing was written: neither the target nor a partial file.
  EXPECT_EQ(listing(dir),
            (std::vector<std::string>{"empty.pdf", "folder.pdf", "garbage.pdf", "good.pdf",
                                      "no pages.pdf", "pipe.pdf", "taken.pdf", "truncated.pdf"}));
  EXPECT_EQ(edorix::test::readFile(dir / "taken.pdf/inside"), "kept");
}

// A target name of up to the file system's limit of 255 bytes is written: the temporary
// file beside it has a short name of its own.
TEST(Twp, WritesATargetWhoseNameIsAsLongAsTheFileSystemAllows) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}});
  for (const std::size_t length : {244, 255}) {
    const std::string name = std::string(length - 4, 'n') + ".pdf";
    const ProgramRun run = twp({dir / "a.pdf", "cat", "output", dir / name});
    ASSERT_EQ(run.status, 0) << length << ": " << run.errors;
    EXPECT_EQ(widths(dir / name), (std::vector<double>{100})) << length;
    std::filesystem::remove(dir / name);
  }
  EXPECT_EQ(listing(dir), (std::vector<std::string>{"a.pdf"}));
}

}  // namespace
