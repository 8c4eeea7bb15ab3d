#include "detect/workspace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "detect/detect_package.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;
using namespace edorix::detect;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;

TEST(TempWorkspace, FivePathsBelowTheRootInOneLetterCase) {
  const TempWorkspace ws("/home/u/.cache/Tarnwellsoft/edorixtemp");
  EXPECT_EQ(ws.workFolder(), "/home/u/.cache/Tarnwellsoft/edorixtemp");
  EXPECT_EQ(ws.packageCopy(), "/home/u/.cache/Tarnwellsoft/edorixtemp/twaa.zip");
  EXPECT_EQ(ws.unpackFolder(), "/home/u/.cache/Tarnwellsoft/edorixtemp/twaa");
  EXPECT_EQ(ws.metadataFolder(), "/home/u/.cache/Tarnwellsoft/edorixtemp/twaa/docProps");
  EXPECT_EQ(ws.metadataFile(), "/home/u/.cache/Tarnwellsoft/edorixtemp/twaa/docProps/app.xml");
}

TEST(WorkspaceLock, OneHolderAtATimeWithinAProcess) {
  TempDir dir;
  auto first = WorkspaceLock::tryAcquire(TempWorkspace(dir / "edorixtemp"));
  ASSERT_TRUE(first.has_value());  // the WorkFolder is created on the way
  EXPECT_FALSE(WorkspaceLock::tryAcquire(TempWorkspace(dir / "edorixtemp")).has_value());
  first.reset();
  EXPECT_TRUE(WorkspaceLock::tryAcquire(TempWorkspace(dir / "edorixtemp")).has_value());
}

// Another process holding the lock keeps this one out until it dies; a crashed
// holder never blocks for ever, because the kernel drops its lock.
TEST(WorkspaceLock, HeldByAnotherProcessUntilItDies) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // glibc keeps malloc usable in the child of a fork
    const auto lock = WorkspaceLock::tryAcquire(TempWorkspace(dir.path()));
    const char ok = lock ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(ok, 'y');

  EXPECT_FALSE(WorkspaceLock::tryAcquire(TempWorkspace(dir.path())).has_value());

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WorkspaceLock::tryAcquire(TempWorkspace(dir.path())).has_value());
}

// Whatever was planted at the lock file's path (a link, a folder, a pipe) is
// replaced by a real lock file; a link's target is never touched.
TEST(WorkspaceLock, ReplacesWhatWasPlantedAtTheLockPath) {
  TempDir dir;
  writeFile(dir / "victim.txt", "precious");
  const std::string lockPath = dir / (std::string("ws/") + WorkspaceLock::kFileName);
  const std::vector<std::function<void()>> plants = {
      [&] { fs::create_symlink(dir / "victim.txt", lockPath); },
      [&] { fs::create_symlink(dir / "nowhere", lockPath); },
      [&] { writeFile(lockPath + "/inside", "x"); },
      [&] { ASSERT_EQ(::mkfifo(lockPath.c_str(), 0600), 0); },
  };
  for (std::size_t i = 0; i < plants.size(); ++i) {
    SCOPED_TRACE(i);
    fs::create_directories(dir / "ws");
    plants[i]();
    auto lock = WorkspaceLock::tryAcquire(TempWorkspace(dir / "ws"));
    EXPECT_TRUE(lock.has_value());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockPath)));
    EXPECT_FALSE(WorkspaceLock::tryAcquire(TempWorkspace(dir / "ws")).has_value());  // and it holds
    lock.reset();
    fs::remove_all(dir / "ws");
  }
  EXPECT_EQ(readFile(dir / "victim.txt"), "precious");
}

// A private workspace is a new folder of its own, gone with everything in it.
TEST(PrivateWorkspace, IsNewAndRemovedAfterUse) {
  TempDir dir;
  std::string root;
  {
    auto first = PrivateWorkspace::create(dir / "cache");
    auto second = PrivateWorkspace::create(dir / "cache");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->root(), second->root());
    root = first->root();
    writeFile(root + "/twaa/docProps/app.xml", "x");
  }
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::is_empty(dir / "cache"));
}

// A link where the workspace root, or a folder between the cache root and it,
// should be is removed as itself: the lock and a detection happen in real folders
// made anew, and what the link pointed to stays byte for byte as it was.
TEST(TempWorkspace, ALinkAtTheRootOrAParentIsReplacedNeverFollowed) {
  struct Case {
    const char* planted;            // below the cache root
    const char* target;             // below the test folder
    bool cacheRootFromEnvironment;  // else the test names it
  };
  const Case cases[] = {
      {"Tarnwellsoft/edorixtemp", "victim", false},
      {"Tarnwellsoft", "victim", false},
      {"Tarnwellsoft/edorixtemp", "nowhere", false},
      {"Tarnwellsoft", "victim", true},
  };
  const char* cacheBefore = std::getenv("XDG_CACHE_HOME");
  const std::string savedCache = cacheBefore ? cacheBefore : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.planted) + " -> " + c.target);
    TempDir dir;
    // The victim looks like a workspace, and like the folder that holds one.
    for (const std::string& prefix : {std::string("victim/"), std::string("victim/edorixtemp/")}) {
      writeFile(dir / (prefix + "twaa.zip"), "mine");
      writeFile(dir / (prefix + "twaa/docProps/app.xml"), "mine too");
      writeFile(dir / (prefix + "notes.txt"), "notes");
    }
    fs::create_directories(dir / "cache/Tarnwellsoft");
    const std::string link = dir / (std::string("cache/") + c.planted);
    fs::remove(link);
    fs::create_symlink(dir / c.target, link);
    const auto before = edorix::test::treeSnapshot(dir / "victim");
    ASSERT_TRUE(edorix::test::writeOfficePackage(
        dir / "doc.xlsx", edorix::test::appXml("Microsoft Excel", "15.0300")));
    std::string base = dir / "cache";
    if (c.cacheRootFromEnvironment) {
      ::setenv("XDG_CACHE_HOME", base.c_str(), 1);
      base.clear();
    }
    const TempWorkspace workspace(dir / "cache/Tarnwellsoft/edorixtemp", base);
    if (cacheBefore)
      ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");

    const auto lock = WorkspaceLock::tryAcquire(workspace);
    const PackageOutcome outcome = detectPackage(workspace, dir / "doc.xlsx", {});

    EXPECT_TRUE(lock.has_value());
    EXPECT_EQ(outcome.rows, std::vector<std::string>{"Microsoft Excel2013"});
    EXPECT_TRUE(readWorkspaceMetadata(workspace).empty());  // cleared after the document
    EXPECT_EQ(edorix::test::treeSnapshot(dir / "victim"), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));
    EXPECT_EQ(edorix::test::treeSnapshot(dir / "cache"),
              (std::vector<std::string>{"Tarnwellsoft /", "Tarnwellsoft/edorixtemp /",
                                        "Tarnwellsoft/edorixtemp/.edorix.lock ",
                                        "Tarnwellsoft/edorixtemp/twaa /"}));
  }
}
