// The shared file-system helpers: deletion that never follows a link out, folder
// creation, the bounded package copy and path parts.
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace edorix::platform;
using edorix::test::asUnprivilegedUser;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;

// Emptying removes read-only items and deletes links as links: what they point
// to outside the folder stays untouched. The folder itself remains.
TEST(RemoveDir, EmptiesTheFolderWithoutFollowingLinksOut) {
  TempDir dir;
  writeFile(dir / "outside/keep.txt", "keep");
  writeFile(dir / "twaa/readonly.txt", "r");
  writeFile(dir / "twaa/locked/inner/deep.xml", "d");
  writeFile(dir / "twaa/sealed/hidden.xml", "h");
  fs::create_symlink(dir / "outside", dir / "twaa/folderlink");
  fs::create_symlink(dir / "outside/keep.txt", dir / "twaa/filelink");
  fs::create_symlink(dir / "nowhere", dir / "twaa/dangling");
  ::chmod((dir / "twaa/readonly.txt").c_str(), 0400);
  ::chmod((dir / "twaa/locked/inner").c_str(), 0500);
  ::chmod((dir / "twaa/locked").c_str(), 0500);
  ::chmod((dir / "twaa/sealed").c_str(), 0);

  // As an ordinary user, for whom read-only items are in the way.
  asUnprivilegedUser(dir.path(), [&] {
    RemoveDir(dir / "twaa");
    return std::string();
  });

  EXPECT_TRUE(fs::is_directory(dir / "twaa"));
  EXPECT_TRUE(fs::is_empty(dir / "twaa"));
  EXPECT_EQ(readFile(dir / "outside/keep.txt"), "keep");
}

// A link standing in for the folder itself is not followed either; a missing
// folder is left alone.
TEST(RemoveDir, LeavesALinkAtTheFolderAndAMissingFolderAlone) {
  TempDir dir;
  writeFile(dir / "outside/keep.txt", "keep");
  fs::create_symlink(dir / "outside", dir / "twaa");
  RemoveDir(dir / "twaa");
  RemoveDir(dir / "missing");
  EXPECT_EQ(readFile(dir / "outside/keep.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(KillPath, DeletesFilesFoldersAndLinksButNotTheirTargets) {
  TempDir dir;
  writeFile(dir / "twaa.zip", "zip");
  ::chmod((dir / "twaa.zip").c_str(), 0400);
  writeFile(dir / "tree/sub/file", "f");
  ::chmod((dir / "tree/sub").c_str(), 0500);
  writeFile(dir / "target/keep.txt", "keep");
  fs::create_symlink(dir / "target", dir / "link");

  // As an ordinary user, for whom read-only items are in the way.
  const std::string results = asUnprivilegedUser(dir.path(), [&] {
    std::string text;
    for (const std::string& path :
         {dir / "twaa.zip", dir / "tree", dir / "link", dir / "nothing", std::string()})
      text += KillPath(path) ? '1' : '0';
    return text;
  });
  EXPECT_EQ(results, "11100");

  EXPECT_EQ(readFile(dir / "target/keep.txt"), "keep");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"target"});
}

TEST(FolderExists, TrueForFilesAndFolders) {
  TempDir dir;
  writeFile(dir / "twaa.zip", "zip");
  EXPECT_TRUE(folderExists(dir / "twaa.zip"));
  EXPECT_TRUE(folderExists(dir.path()));
  EXPECT_FALSE(folderExists(dir / "missing"));
  EXPECT_FALSE(folderExists(""));
}

TEST(CreateFolder, CreatesMissingParents) {
  TempDir dir;
  EXPECT_TRUE(createFolder(dir / "cache/Tarnwellsoft/edorixtemp"));
  EXPECT_TRUE(fs::is_directory(dir / "cache/Tarnwellsoft/edorixtemp"));
  EXPECT_TRUE(createFolder(dir / "cache/Tarnwellsoft/edorixtemp"));  // already there
}

// The package copy replaces what is at the target, never writing through a link
// there, and leaves no target when the source cannot be copied.
TEST(CopyReplacing, ReplacesTheTargetAndNeverWritesThroughALink) {
  TempDir dir;
  writeFile(dir / "doc.docx", "document");
  writeFile(dir / "old.zip", "older and longer");
  writeFile(dir / "victim.txt", "precious");
  fs::create_symlink(dir / "victim.txt", dir / "link.zip");

  EXPECT_TRUE(copyReplacing(dir / "doc.docx", dir / "old.zip"));
  EXPECT_TRUE(copyReplacing(dir / "doc.docx", dir / "link.zip"));

  EXPECT_EQ(readFile(dir / "old.zip"), "document");
  EXPECT_FALSE(fs::is_symlink(dir / "link.zip"));
  EXPECT_EQ(readFile(dir / "link.zip"), "document");
  EXPECT_EQ(readFile(dir / "victim.txt"), "precious");
  EXPECT_EQ(readFile(dir / "doc.docx"), "document");
}

// A missing source, a folder or a named pipe (which must not block the run) is
// not copied.
TEST(CopyReplacing, FailsWithoutATargetWhenTheSourceIsNoRegularFile) {
  TempDir dir;
  fs::create_directories(dir / "folder.docx");
  ASSERT_EQ(::mkfifo((dir / "pipe.docx").c_str(), 0600), 0);
  for (const char* source : {"missing.docx", "folder.docx", "pipe.docx"}) {
    EXPECT_FALSE(copyReplacing(dir / source, dir / "twaa.zip")) << source;
    EXPECT_FALSE(fs::exists(dir / "twaa.zip")) << source;
  }
}

// The copy never outgrows the size the source reported when it was opened: a
// procfs file says 0 bytes and then streams without end.
TEST(CopyReplacing, CopiesNoMoreThanTheSizeTheSourceReported) {
  TempDir dir;
  fs::create_symlink("/proc/self/pagemap", dir / "p.docx");
  EXPECT_TRUE(copyReplacing(dir / "p.docx", dir / "twaa.zip"));
  EXPECT_EQ(fs::file_size(dir / "twaa.zip"), 0u);
}

// A sparse source stays sparse: its hole is not written out as zeros.
TEST(CopyReplacing, KeepsTheHolesOfASparseSource) {
  TempDir dir;
  constexpr off_t kHole = off_t{1} << 30;
  {
    std::ofstream out(dir / "sparse.docx", std::ios::binary);
    out.seekp(kHole);
    out << "tail";
  }
  ASSERT_TRUE(copyReplacing(dir / "sparse.docx", dir / "twaa.zip"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "twaa.zip").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kHole + 4);
  EXPECT_LT(st.st_blocks * 512, off_t{1} << 20);
  std::ifstream in(dir / "twaa.zip", std::ios::binary);
  in.seekg(kHole - 2);
  std::string end(6, '?');
  in.read(end.data(), 6);
  EXPECT_EQ(end, std::string("\0\0tail", 6));
}

TEST(PathParts, SplitAndNormaliseOnTheNativeSeparator) {
  struct Case {
    std::string path, fileName, folder;
  };
  for (const Case& c : {Case{"/a/b/app.xml", "app.xml", "/a/b/"}, Case{"app.xml", "app.xml", ""},
                        Case{"/a/b/", "", "/a/b/"}, Case{"", "", ""}}) {
    EXPECT_EQ(GetFileNamePart(c.path), c.fileName) << c.path;
    EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
  }
  TempDir dir;
  EXPECT_EQ(CreateFolderPath(dir.path() + "//x///y"), dir.path() + "/x/y/");
  EXPECT_TRUE(fs::is_directory(dir / "x/y"));
}

// Opening below a trusted base stops at the first component that is not a real
// folder and names it, also when asked to create; a link there is never followed,
// so what it points to stays as it was and nothing is made through it.
TEST(OpenFolderBelow, NeverFollowsALinkBelowTheBase) {
  const mode_t umaskBefore = ::umask(022);
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    const char* relative;
    mode_t createMode;
    FolderStatus status;
    std::string component;
    mode_t madeMode;  // the mode of home/a/b afterwards when the status is Ok
  };
  const auto link = [](const char* from, const char* to) {
    return [from, to](const TempDir& dir) { fs::create_symlink(dir / to, dir / from); };
  };
  const Case cases[] = {
      {"real folders",
       [](const TempDir& dir) {
         fs::create_directories(dir / "home/a");
         ::mkdir((dir / "home/a/b").c_str(), 0750);
       },
       "a/b", 0, FolderStatus::Ok, "", 0750},
      {"made private", {}, "a//b/.", 0700, FolderStatus::Ok, "", 0700},
      {"made for the user", {}, "a/b", 0755, FolderStatus::Ok, "", 0755},
      {"missing", {}, "a/b", 0, FolderStatus::Missing, "a", 0},
      {"a link at the first component", link("home/a", "victim"), "a/b", 0700, FolderStatus::IsLink,
       "a", 0},
      {"a link at the last component",
       [](const TempDir& dir) {
         fs::create_directories(dir / "home/a");
         fs::create_symlink(dir / "victim", dir / "home/a/b");
       },
       "a/b", 0700, FolderStatus::IsLink, "a/b", 0},
      {"a dangling link", link("home/a", "nowhere"), "a/b", 0700, FolderStatus::IsLink, "a", 0},
      {"a file", [](const TempDir& dir) { writeFile(dir / "home/a", "f"); }, "a/b", 0700,
       FolderStatus::NotAFolder, "a", 0},
      {"a climb out", {}, "a/../../victim", 0700, FolderStatus::Failed, "a/../../victim", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir / "home");
    writeFile(dir / "victim/keep.txt", "keep");
    fs::create_directories(dir / "victim/b");
    if (c.plant) c.plant(dir);
    const auto before = edorix::test::treeSnapshot(dir / "victim");

    const OpenedFolder opened = openFolderBelow(dir / "home", c.relative, c.createMode);

    EXPECT_EQ(opened.status, c.status);
    EXPECT_EQ(opened.component, c.component);
    EXPECT_EQ(bool(opened.fd), c.status == FolderStatus::Ok);
    if (c.status == FolderStatus::Ok) {
      struct stat made {
      }, open{};
      ASSERT_EQ(::lstat((dir / "home/a/b").c_str(), &made), 0);
      ASSERT_EQ(::fstat(opened.fd.get(), &open), 0);
      EXPECT_EQ(made.st_ino, open.st_ino);
      EXPECT_EQ(made.st_mode & 07777, c.madeMode);
    }
    EXPECT_EQ(opened.error, c.status == FolderStatus::Failed ? EINVAL : 0);
    EXPECT_EQ(edorix::test::treeSnapshot(dir / "victim"), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));
  }
  EXPECT_EQ(openFolderBelow(TempDir() / "nobase", "a", 0700).status, FolderStatus::Missing);
  ::umask(umaskBefore);
}

// A file whose read fails (a process that ends while its /proc file is read fails with
// ESRCH; a folder fails alike) reads as nothing, and never throws.
TEST(ReadSmallFile, ReadsUpToTheLimitAndAFailedReadIsNothing) {
  TempDir dir;
  writeFile(dir / "f", "0123456789");
  EXPECT_EQ(readSmallFile(dir / "f"), "0123456789");
  EXPECT_EQ(readSmallFile(dir / "f", 4), "0123");
  EXPECT_EQ(readSmallFile(dir.path()), "");
  EXPECT_EQ(readSmallFile(dir / "missing"), "");
  EXPECT_NE(readSmallFile("/proc/self/cmdline"), "");
}
