// A finished file moves to its target whole, within one file system and across two, and
// leaves nothing else beside the target.
#include "platform/office/libreoffice/file_move.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A private folder on another file system than the temporary folder's, when there is one.
std::string otherFileSystem() {
  for (const char* candidate : {"/dev/shm", "/run/user", "/var/tmp"}) {
    if (fs::is_directory(candidate) && access(candidate, W_OK) == 0 &&
        device(candidate) != device(fs::temp_directory_path())) {
      return candidate;
    }
  }
  return {};
}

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
  const std::string other = otherFileSystem();
  if (other.empty()) GTEST_SKIP() << "no second file system to move across";
  const std::string work = other + "/edorix-move-" + std::to_string(getpid());
  fs::create_directories(work);
  TempDir out;
  moveInto(work, out);
  fs::remove_all(work);
}

TEST(MoveFinishedFile, AFailedMoveLeavesTheTargetAsItWasAndNothingBesideIt) {
  TempDir work;
  TempDir out;
  fs::create_directory(out / "taken.pdf");  // a folder where the file should go
  edorix::test::writeFile(work / "finished.pdf", "PDF");
  EXPECT_NE(moveFinishedFile(work / "finished.pdf", out / "taken.pdf"), "");
  EXPECT_NE(moveFinishedFile(work / "finished.pdf", out / "no folder/new.pdf"), "");
  EXPECT_EQ(listing(out.path()), (std::map<std::string, std::string>{{"taken.pdf", "<folder>"}}));
  const std::string other = otherFileSystem();
  if (other.empty()) return;
  const std::string far = other + "/edorix-move-" + std::to_string(getpid());
  fs::create_directories(far);
  edorix::test::writeFile(far + "/finished.pdf", "PDF");
  EXPECT_NE(moveFinishedFile(far + "/finished.pdf", out / "taken.pdf"), "");
  EXPECT_EQ(listing(out.path()), (std::map<std::string, std::string>{{"taken.pdf", "<folder>"}}));
  EXPECT_TRUE(fs::exists(far + "/finished.pdf"));  // kept for the caller to remove
  fs::remove_all(far);
}

}  // namespace
}  // namespace edorix::platform::office
