// The program's own folders below the cache root: what stands in the way below the
// trusted base (a link, a file) goes as itself and a real folder is made in its place,
// so that nothing is ever written through a link planted there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/fs.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace edorix::platform;
using edorix::test::TempDir;
using edorix::test::treeSnapshot;
using edorix::test::writeFile;

namespace {

// The inode of what stands at `path` itself, or of the open `fd`; 0 when there is none.
ino_t inodeAt(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? info.st_ino : 0;
}
ino_t inodeOf(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

// Sets XDG_CACHE_HOME for the object's lifetime.
class CacheHome {
 public:
  explicit CacheHome(const std::string& folder) {
    if (const char* was = std::getenv("XDG_CACHE_HOME")) m_was = was;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  ~CacheHome() {
    if (m_was) {
      ::setenv("XDG_CACHE_HOME", m_was->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
  }

 private:
  std::optional<std::string> m_was;
};

}  // namespace

TEST(OpenOwnFolder, WhatStandsInTheWayBelowTheBaseGoesAsItselfAndAFolderIsMade) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    const char* path;   // below the test folder
    const char* base;   // below the test folder; the cache root (XDG_CACHE_HOME) when null
    const char* where;  // where the folder is then really made, below the test folder
  };
  const auto link = [](const char* at, const char* to) {
    return [at, to](const TempDir& dir) {
      fs::create_directories(fs::path(dir / at).parent_path());
      fs::create_symlink(dir / to, dir / at);
    };
  };
  const Case cases[] = {
      {"nothing there yet, the base neither", {}, "cache/maker/work", "cache", "cache/maker/work"},
      {"a link at a level", link("cache/maker", "victim"), "cache/maker/work", "cache",
       "cache/maker/work"},
      {"a link at the folder", link("cache/maker/work", "victim"), "cache/maker/work", "cache",
       "cache/maker/work"},
      {"a dangling link", link("cache/maker", "nowhere"), "cache/maker/work", "cache",
       "cache/maker/work"},
      {"the cache root of the environment", link("cache/maker", "victim"), "cache/maker/work",
       nullptr, "cache/maker/work"},
      // The base is the user's to place: a link there is followed.
      {"a linked base", link("cache", "elsewhere"), "cache/maker/work", "cache",
       "elsewhere/maker/work"},
      // Outside the base only the folder that holds the path is trusted.
      {"outside the base", link("out/maker", "elsewhere"), "out/maker/work", "cache",
       "elsewhere/work"},
      {"a link at the folder outside the base", link("out/maker/work", "victim"), "out/maker/work",
       "cache", "out/maker/work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "victim/keep.txt", "the user's own");
    fs::create_directories(dir / "victim/work");
    fs::create_directories(dir / "elsewhere");
    if (c.plant) c.plant(dir);
    const auto before = treeSnapshot(dir / "victim");

    std::optional<CacheHome> cacheHome;
    if (!c.base) cacheHome.emplace(dir / "cache");
    const OwnFolder own = openOwnFolder(dir / c.path + "/", c.base ? dir / c.base : "");
    cacheHome.reset();

    ASSERT_TRUE(own.fd) << own.error;
    EXPECT_EQ(own.path, dir / c.path);
    EXPECT_EQ(own.name, "work");
    const std::string made = dir / c.where;
    EXPECT_EQ(inodeOf(own.fd.get()), inodeAt(made));
    EXPECT_EQ(inodeOf(own.parent.get()), inodeAt(fs::path(made).parent_path()));
    struct stat info {};
    ASSERT_EQ(::fstat(own.fd.get(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // What is written into the folder lands there, not where a link pointed.
    const int file = ::openat(own.fd.get(), "probe", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ::close(file);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made + "/probe")));
    EXPECT_EQ(treeSnapshot(dir / "victim"), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));
  }
}

// A file where a level belongs may be someone's data: it stays, and the call fails naming
// where it stopped.
TEST(OpenOwnFolder, FailsWithTheReasonWhenNoFolderCanBeHad) {
  TempDir dir;
  writeFile(dir / "cache/maker", "data");
  struct Case {
    std::string path;
    std::string base;
    std::string named;  // what the error names
  };
  const Case cases[] = {
      {"", dir / "cache", "\"\""},
      {"/", dir / "cache", "\"/\""},
      {dir / "cache/maker/work", dir / "cache", dir / "cache/maker"},
      {dir / "cache/maker/work", dir / "cache/maker", dir / "cache/maker"},  // the base itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " below " + c.base);
    const OwnFolder own = openOwnFolder(c.path, c.base);
    EXPECT_FALSE(own.fd);
    EXPECT_NE(own.error.find(c.named), std::string::npos) << own.error;
  }
  EXPECT_EQ(edorix::test::readFile(dir / "cache/maker"), "data");

  // A level that cannot be made: the folder that would hold it is not writable.
  fs::create_directories(dir / "sealed");
  ::chmod((dir / "sealed").c_str(), 0500);
  const std::string error = edorix::test::asUnprivilegedUser(dir.path(), [&] {
    const OwnFolder own = openOwnFolder(dir / "sealed/work", dir / "sealed");
    return own.fd ? std::string("opened") : own.error;
  });
  EXPECT_NE(error.find(dir / "sealed/work"), std::string::npos) << error;
}
