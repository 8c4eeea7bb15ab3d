// Emptying the autosave folder: files go, hidden files, folders and whatever a link
// points at stay.
#include "convert/autosave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "support/temp_dir.h"

namespace edorix::convert {
namespace {

namespace fs = std::filesystem;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(ClearAutosaveFolder, DeletesFilesAndLinksButKeepsHiddenFilesFoldersAndLinkTargets) {
  const TempDir temp;
  const std::string autosave = autosaveFolder(temp / "paginor/");
  EXPECT_EQ(autosave, temp / "paginor/autosave/");
  writeFile(autosave + "tw000.pdf", "%PDF-1.4");
  writeFile(autosave + "tw001.pdf", "%PDF-1.4");
  writeFile(autosave + "notes.txt", "x");
  writeFile(autosave + "readonly.pdf", "x");
  ::chmod((autosave + "readonly.pdf").c_str(), 0444);
  writeFile(autosave + ".hidden.pdf", "keep");
  writeFile(autosave + "sub/inner.pdf", "keep");
  // Links planted in the folder point at the user's own files and folders.
  writeFile(temp / "mine/report.pdf", "mine");
  fs::create_symlink(temp / "mine/report.pdf", autosave + "planted.pdf");
  fs::create_symlink(temp / "mine", autosave + "folderlink");
  fs::create_symlink(temp / "gone.pdf", autosave + "dangling.pdf");

  ClearAutosaveFolder(autosave);

  EXPECT_EQ(namesIn(autosave), std::set<std::string>({".hidden.pdf", "sub", "folderlink"}));
  EXPECT_EQ(readFile(autosave + "sub/inner.pdf"), "keep");
  EXPECT_EQ(readFile(temp / "mine/report.pdf"), "mine");
  ClearAutosaveFolder(autosave);  // a second call finds nothing more to delete
  EXPECT_EQ(namesIn(autosave).size(), 3u);
}

TEST(ClearAutosaveFolder, NeverFollowsALinkStandingForTheFolderItself) {
  const TempDir temp;
  writeFile(temp / "documents/thesis.pdf", "mine");
  fs::create_directories(temp / "paginor");
  fs::create_symlink(temp / "documents", temp / "paginor/autosave");
  ClearAutosaveFolder(temp / "paginor/autosave/");
  ClearAutosaveFolder(temp / "paginor/autosave");
  EXPECT_EQ(readFile(temp / "documents/thesis.pdf"), "mine");
  ClearAutosaveFolder(temp / "missing/autosave/");  // nothing there: nothing happens
}

// A link at ~/paginor or at its autosave folder is never followed: the check names
// it, also when asked to create the folders, the clearing deletes nothing, and
// what the link points to stays as it was.
TEST(AutosaveFolder, ALinkAtPaginorOrAtItsAutosaveFolderIsNeverFollowed) {
  for (const char* planted : {"paginor", "paginor/autosave"}) {
    SCOPED_TRACE(planted);
    const TempDir temp;
    for (const char* name : {"tw000.pdf", "notes.txt", "autosave/tw000.pdf", "autosave/notes.txt"})
      writeFile(temp / "documents/" + name, std::string("mine: ") + name);
    fs::create_directories(temp / "home/paginor");
    fs::remove(temp / "home/" + planted);
    fs::create_symlink(temp / "documents", temp / "home/" + planted);
    const std::string paginor = temp / "home/paginor/";
    const auto before = edorix::test::treeSnapshot(temp / "documents");

    for (const bool create : {false, true}) {
      const AutosaveCheck check = checkAutosaveFolder(paginor, create);
      EXPECT_EQ(check.status, AutosaveCheck::Status::LinkAt);
      EXPECT_EQ(check.path, temp / "home/" + planted);
    }
    ClearAutosaveFolder(autosaveFolder(paginor));

    EXPECT_EQ(edorix::test::treeSnapshot(temp / "documents"), before);
  }
}

// The check makes the missing folders when asked, readable for the user, and
// tells a folder that is missing or is a file from one that is there.
TEST(AutosaveFolder, TheCheckMakesTheMissingFoldersWhenAsked) {
  const TempDir temp;
  const std::string paginor = temp / "paginor/";
  EXPECT_EQ(checkAutosaveFolder(paginor, false).status, AutosaveCheck::Status::Missing);
  EXPECT_FALSE(fs::exists(paginor));
  const mode_t umaskBefore = ::umask(022);
  EXPECT_EQ(checkAutosaveFolder(paginor, true).status, AutosaveCheck::Status::Ok);
  ::umask(umaskBefore);
  for (const std::string& folder : {paginor, autosaveFolder(paginor)}) {
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << folder;
  }
  EXPECT_EQ(checkAutosaveFolder(paginor, false).status, AutosaveCheck::Status::Ok);
  fs::remove(autosaveFolder(paginor));
  writeFile(temp / "paginor/autosave", "a file");
  const AutosaveCheck file = checkAutosaveFolder(paginor, true);
  EXPECT_EQ(file.status, AutosaveCheck::Status::Failed);
  EXPECT_EQ(file.path, temp / "paginor/autosave");
  EXPECT_EQ(readFile(temp / "paginor/autosave"), "a file");
}

}  // namespace
}  // namespace edorix::convert
