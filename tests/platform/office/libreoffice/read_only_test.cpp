// What makes a document read-only besides the office's own load: permissions, and the
// lock file of another office that runs.
#include "platform/office/libreoffice/read_only.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

extern char** environ;

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
namespace fs = std::filesystem;

std::string host() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// Root included: a file without any write permission bit is read-only.
TEST(FileIsReadOnly, FollowsThePermissionBitsForEveryUser) {
  TempDir dir;
  const std::pair<fs::perms, bool> cases[] = {{fs::perms(0644), false},
                                              {fs::perms(0444), true},
                                              {fs::perms(0400), true},
                                              {fs::perms(0200), false},
                                              {fs::perms(0464), geteuid() != 0}};
  for (const auto& [mode, readOnly] : cases) {
    edorix::test::writeFile(dir / "book.xlsx", "x");
    fs::permissions(dir / "book.xlsx", mode);
    EXPECT_EQ(fileIsReadOnly(dir / "book.xlsx"), readOnly) << std::oct << int(mode);
    fs::permissions(dir / "book.xlsx", fs::perms(0644));
  }
  EXPECT_FALSE(fileIsReadOnly(dir / "missing.xlsx"));
  // The same as an ordinary user (when the tests run as root), whom permissions stop.
  const std::string asUser = edorix::test::asUnprivilegedUser(dir.path(), [&] {
    std::string seen;
    for (const auto mode : {fs::perms(0644), fs::perms(0444)}) {
      fs::permissions(dir / "book.xlsx", mode);
      seen += fileIsReadOnly(dir / "book.xlsx") ? "r" : "w";
    }
    return seen;
  });
  EXPECT_EQ(asUser, "wr");
}

TEST(OfficeLock, ParsesWhatTheOfficeWrites) {
  const auto lock = parseOfficeLock(",root,vm,17.12.2026 15:11,file:///tmp/my%20profile;");
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->user, "root");
  EXPECT_EQ(lock->host, "vm");
  EXPECT_EQ(lock->profile, "file:///tmp/my%20profile");
  const auto escaped = parseOfficeLock("Ann\\, Lee,ann,pc\\;1,today,file:///home/ann/.config;");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->user, "ann");
  EXPECT_EQ(escaped->host, "pc;1");
  for (const char* text : {"", "no lock", ",root,vm,today,file:///x", ",root,vm;"}) {
    EXPECT_FALSE(parseOfficeLock(text)) << text;
  }
  EXPECT_EQ(lockFilePath("/d/my book.xlsx"), "/d/.~lock.my book.xlsx#");
}

// A process that looks like an office on `profile` to anyone reading its command line.
class FakeOfficeProcess {
 public:
  FakeOfficeProcess(const TempDir& dir, const std::string& profileUrl) {
    fs::create_symlink("/bin/sh", dir / "soffice.bin");
    const std::string program = dir / "soffice.bin";
    const std::string env = "-env:UserInstallation=" + profileUrl;
    // It waits on a pipe nobody opens, in the shell itself: a forked child would carry
    // the same command line and could outlive the kill by a moment.
    const std::string pipe = dir / "never opened";
    mkfifo(pipe.c_str(), 0600);
    const char* argv[] = {program.c_str(), "-c", "read line < \"$1\"", env.c_str(), pipe.c_str(),
                          nullptr};
    // A group of its own, so that nothing of it is left behind.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&m_pid, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ) != 0)
      m_pid = 0;
    posix_spawnattr_destroy(&attributes);
    // Ready once its command line names the profile: the program has been started.
    const std::string cmdline = "/proc/" + std::to_string(m_pid) + "/cmdline";
    m_started =
        m_pid > 0 &&
        edorix::test::waitUntil(
            [&] { return edorix::test::readFile(cmdline).find(profileUrl) != std::string::npos; },
            std::chrono::seconds(10), std::chrono::milliseconds(5));
  }
  ~FakeOfficeProcess() {
    if (m_pid > 0) {
      killpg(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  bool started() const { return m_started; }

 private:
  pid_t m_pid = 0;
  bool m_started = false;
};

TEST(LockedByAnotherOffice, OnlyALockOfAnOfficeThatRunsCounts) {
  TempDir dir;
  const std::string book = dir / "my book.xlsx";
  edorix::test::writeFile(book, "x");
  const std::string lock = lockFilePath(book);
  EXPECT_FALSE(lockedByAnotherOffice(book));
  // Another host: nothing to check there, so it counts.
  edorix::test::writeFile(lock,
                          ",ann,elsewhere.example,today,file:///home/ann/.config/libreoffice/4;");
  EXPECT_TRUE(lockedByAnotherOffice(book));
  // This host, but no office runs on that profile any more: a stale lock.
  const std::string profile = "file://" + dir.path() + "/other%20profile";
  edorix::test::writeFile(lock, ",ann," + host() + ",today," + profile + ";");
  EXPECT_FALSE(lockedByAnotherOffice(book));
  {
    const FakeOfficeProcess office(dir, profile);
    ASSERT_TRUE(office.started());
    EXPECT_TRUE(lockedByAnotherOffice(book));
  }
  EXPECT_FALSE(lockedByAnotherOffice(book));
  // Not a lock: a folder of that name, or text that is no lock.
  fs::remove(lock);
  fs::create_directory(lock);
  EXPECT_FALSE(lockedByAnotherOffice(book));
  fs::remove(lock);
  edorix::test::writeFile(lock, "garbage");
  EXPECT_FALSE(lockedByAnotherOffice(book));
}

}  // namespace
}  // namespace edorix::platform::office
