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

}  // namespace
}  // namespace edorix::convert
