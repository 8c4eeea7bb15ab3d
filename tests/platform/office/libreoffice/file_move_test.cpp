// A finished file moves to its target whole, within one file system and across two, and
// leaves nothing else beside the target.
#include "platform/office/libreoffice/file_move.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/temp_dir.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
namespace fs = std::filesystem;

std::map<std::string, std::string> listing(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : edorix::test::readFile(entry.path().string());
  }
  return files;
}

dev_t device(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// A private folder on another file system than the temporary folder's: below one that is
// there (a tmpfs at /dev/shm as a rule) or, for root, on a tmpfs mounted for the test.
// Removed, and unmounted, with the object; path() is empty when there is none.
class OtherFileSystem {
 public:
  OtherFileSystem() {
    const std::string folder = "/edorix-move-" + std::to_string(getpid());
    for (const char* candidate : {"/dev/shm", "/run/user", "/var/tmp"}) {
      if (fs::is_directory(candidate) && access(candidate, W_OK) == 0 &&
          device(candidate) != device(fs::temp_directory_path())) {
        m_path = candidate + folder;
        fs::create_directories(m_path);
        return;
      }
    }
    if (geteuid() == 0 &&
        ::mount("edorix-test", m_mount.path().c_str(), "tmpfs", 0, "size=1m") == 0) {
      m_mounted = true;
      m_path = m_mount.path() + folder;
      fs::create_directories(m_path);
    }
  }
  ~OtherFileSystem() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
    if (m_mounted) ::umount2(m_mount.path().c_str(), MNT_DETACH);
  }
  OtherFileSystem(const OtherFileSystem&) = delete;
  OtherFileSystem& operator=(const OtherFileSystem&) = delete;
  const std::string& path() const { return m_path; }

 private:
  TempDir m_mount;
  bool m_mounted = false;
  std::string m_path;
};

void moveInto(const std::string& privateFolder, const TempDir& out) {
  // A target that does not exist yet, and one that replaces an earlier file.
  edorix::test::writeFile(out / "earlier.pdf", "old");
  for (const char* name : {"new.pdf", "earlier.pdf"}) {
    edorix::test::writeFile(privateFolder + "/finished.pdf", std::string("PDF of ") + name);
    EXPECT_EQ(moveFinishedFile(privateFolder + "/finished.pdf", out / name), "");
    EXPECT_FALSE(fs::exists(privateFolder + "/finished.pdf"));
  }
  EXPECT_EQ(listing(out.path()),
            (std::map<std::string, std::string>{{"earlier.pdf", "PDF of earlier.pdf"},
                                                {"new.pdf", "PDF of new.pdf"}}));
}

TEST(MoveFinishedFile, WithinOneFileSystem) {
  TempDir work;
  TempDir out;
  moveInto(work.path(), out);
}

TEST(MoveFinishedFile, AcrossFileSystems) {
  const OtherFileSystem other;
  if (other.path().empty()) GTEST_SKIP() << "no second file system to move across";
  TempDir out;
  moveInto(other.path(), out);
}

TEST(MoveFinishedFile, AFailedMoveLeavesTheTargetAsItWasAndNothingBesideIt) {
  TempDir work;
  TempDir out;
  fs::create_directory(out / "taken.pdf");  // a folder where the file should go
  edorix::test::writeFile(work / "finished.pdf", "PDF");
  EXPECT_NE(moveFinishedFile(work / "finished.pdf", out / "taken.pdf"), "");
  EXPECT_NE(moveFinishedFile(work / "finished.pdf", out / "no folder/new.pdf"), "");
  EXPECT_EQ(listing(out.path()), (std::map<std::string, std::string>{{"taken.pdf", "<folder>"}}));
}

TEST(MoveFinishedFile, AFailedMoveAcrossFileSystemsLeavesNothingBesideTheTarget) {
  const OtherFileSystem other;
  if (other.path().empty()) GTEST_SKIP() << "no second file system to move across";
  TempDir out;
  fs::create_directory(out / "taken.pdf");
  const std::string far = other.path();
  edorix::test::writeFile(far + "/finished.pdf", "PDF");
  EXPECT_NE(moveFinishedFile(far + "/finished.pdf", out / "taken.pdf"), "");
  EXPECT_EQ(listing(out.path()), (std::map<std::string, std::string>{{"taken.pdf", "<folder>"}}));
  EXPECT_TRUE(fs::exists(far + "/finished.pdf"));  // kept for the caller to remove
}

}  // namespace
}  // namespace edorix::platform::office
