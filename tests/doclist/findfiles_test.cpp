#include "doclist/findfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "doclist/expand.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using edorix::doclist::FindFilesAPI;
using edorix::doclist::FolderSearch;
using edorix::doclist::SearchCounters;
using edorix::test::TempDir;
using edorix::test::writeFile;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::UnorderedElementsAreArray;

namespace {

struct Found {
  std::vector<std::string> entries;
  SearchCounters counters;
  std::uint64_t size = 0;
};

Found search(const std::string& folder, const std::string& pattern) {
  Found found;
  std::string path = folder;
  found.size = FindFilesAPI(path, pattern, found.counters, found.entries);
  return found;
}

// The three passes of the folder button append all .xls matches, then all .doc, then
// all .ppt, with counters that run on across the passes.
TEST(FindFilesAPI, ThreePassesAppendDepthFirstAndCountOnAcrossPasses) {
  TempDir dir;
  const std::string data = dir / "data";
  writeFile(data + "/a.xls", "12345");
  writeFile(data + "/sub/b.doc", "123");
  writeFile(data + "/sub/c.ppt", "1");
  struct Pass {
    std::string pattern;
    std::vector<std::string> entries;
    std::int64_t files, folders;
    std::uint64_t size;
  };
  const std::vector<Pass> passes = {
      {"*.xls", {data + "/a.xls"}, 1, 1, 5},
      {"*.doc", {data + "/a.xls", data + "/sub/b.doc"}, 2, 2, 3},
      {"*.ppt", {data + "/a.xls", data + "/sub/b.doc", data + "/sub/c.ppt"}, 3, 3, 1},
  };
  SearchCounters counters;
  std::vector<std::string> entries;
  for (const Pass& pass : passes) {
    std::string path = data;
    EXPECT_EQ(FindFilesAPI(path, pass.pattern, counters, entries), pass.size) << pass.pattern;
    EXPECT_EQ(path, data + "/");
    EXPECT_EQ(entries, pass.entries) << pass.pattern;
    EXPECT_EQ(counters.files, pass.files) << pass.pattern;
    EXPECT_EQ(counters.folders, pass.folders) << pass.pattern;
  }
}

// A folder named like a document is appended by the pattern listing and searched too;
// as a folder it adds nothing to the size.
TEST(FindFilesAPI, FolderNamedLikeADocumentIsAppendedAndSearched) {
  TempDir dir;
  writeFile(dir / "old.xls/inner.xls", "1234");
  const Found found = search(dir.path() + "/", "*.xls");
  EXPECT_THAT(found.entries, ElementsAre(dir / "old.xls", dir / "old.xls/inner.xls"));
  EXPECT_EQ(found.counters.files, 2);
  EXPECT_EQ(found.counters.folders, 1);
  EXPECT_EQ(found.size, 4u);
}

// Names of one folder come in ascending order of their upper-cased names, not of their
// bytes; subfolders are visited in the same order.
TEST(FindFilesAPI, ListsInOrderOfUpperCasedNames) {
  TempDir dir;
  for (const char* name : {"b.xls", "A.xls", "_x.xls", "C.XLS", "a.xlsx", "Zeta/z.xls",
                           "alpha/y.xls", ".hidden.xls"}) {
    writeFile(dir / name, "");
  }
  const Found found = search(dir.path(), "*.xls");
  EXPECT_THAT(found.entries,
              ElementsAre(dir / ".hidden.xls", dir / "A.xls", dir / "a.xlsx", dir / "b.xls",
                          dir / "C.XLS", dir / "_x.xls", dir / "alpha/y.xls", dir / "Zeta/z.xls"));
}

TEST(FindFilesAPI, LinksNeitherLoopNorBreakTheSearch) {
  TempDir dir;
  const std::string data = dir / "data";
  writeFile(data + "/a.xls", "");
  writeFile(data + "/sub/b.xls", "");
  writeFile(dir / "elsewhere/c.xls", "");
  fs::create_directory_symlink(".", data + "/self");
  fs::create_directory_symlink("..", data + "/sub/back");
  fs::create_symlink("missing.xls", data + "/gone.xls");
  fs::create_directory_symlink("../elsewhere", data + "/ext");

  const Found found = search(data, "*.xls");
  EXPECT_THAT(found.entries, ElementsAre(data + "/a.xls", data + "/gone.xls", data + "/ext/c.xls",
                                         data + "/sub/b.xls"));
  EXPECT_EQ(found.counters.files, 4);
  // ext, gone.xls, self and sub in data; back in sub
  EXPECT_EQ(found.counters.folders, 5);
}

// Two links per level to the next level, without any loop: a search that entered a
// folder once per path would list the document 2^levels times. Each folder is searched
// once, under the first path that reaches it; the links are still counted as folders.
TEST(FindFilesAPI, FanOfLinksGivesEachDocumentOnce) {
  TempDir dir;
  constexpr int kLevels = 14;
  writeFile(dir / ("levels/" + std::to_string(kLevels) + "/deep.xlsx"), "1234");
  std::string expected = dir / "levels/0";
  for (int level = 0; level < kLevels; ++level) {
    const std::string folder = dir / ("levels/" + std::to_string(level));
    const std::string next = "../" + std::to_string(level + 1);
    fs::create_directories(folder);
    fs::create_directory_symlink(next, folder + "/a");
    fs::create_directory_symlink(next, folder + "/b");
    expected += "/a";
  }

  const Found found = search(dir / "levels/0", "*.xls");
  EXPECT_THAT(found.entries, ElementsAre(expected + "/deep.xlsx"));
  EXPECT_EQ(found.size, 4u);
  EXPECT_EQ(found.counters.folders, 2 * kLevels);
}

// A folder that cannot be listed yields nothing and the search goes on with its
// siblings (as an ordinary user: permissions do not stop root).
TEST(FindFilesAPI, UnreadableFolderYieldsNothing) {
  TempDir dir;
  writeFile(dir / "a/x.xls", "");
  writeFile(dir / "b/y.xls", "");
  fs::permissions(dir / "a", fs::perms::none);
  const std::string seen = edorix::test::asUnprivilegedUser(dir.path(), [&] {
    const Found found = search(dir.path(), "*.xls");
    std::string text = std::to_string(found.counters.folders);
    for (const std::string& entry : found.entries) text += "|" + entry;
    return text;
  });
  fs::permissions(dir / "a", fs::perms::owner_all);
  EXPECT_EQ(seen, "2|" + dir / "b/y.xls");
}

// Searching something that is no folder finds nothing.
TEST(FindFilesAPI, FileOrMissingPathYieldsNothing) {
  TempDir dir;
  writeFile(dir / "book.xlsx", "");
  for (const std::string& path : {dir / "book.xlsx", dir / "missing"}) {
    const Found found = search(path, "*");
    EXPECT_TRUE(found.entries.empty()) << path;
    EXPECT_EQ(found.counters.folders, 0) << path;
  }
}

// A chain of folders whose paths grow past 4096 bytes: each level holds x.xls. The
// chain is built and removed through folder handles, since its paths are too long for
// the system's path calls.
class DeepChain {
 public:
  DeepChain(const std::string& base, std::size_t levels) : m_name(200, 'd') {
    m_fds.push_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY));
    for (std::size_t i = 0; i < levels; ++i) {
      ::mkdirat(m_fds.back(), m_name.c_str(), 0700);
      m_fds.push_back(::openat(m_fds.back(), m_name.c_str(), O_RDONLY | O_DIRECTORY));
    }
    for (const int fd : m_fds) ::close(::openat(fd, "x.xls", O_CREAT | O_WRONLY, 0600));
  }
  ~DeepChain() {
    for (std::size_t i = m_fds.size(); i-- > 0;) {
      ::unlinkat(m_fds[i], "x.xls", 0);
      if (i + 1 < m_fds.size()) ::unlinkat(m_fds[i], m_name.c_str(), AT_REMOVEDIR);
      ::close(m_fds[i]);
    }
  }
  const std::string& name() const { return m_name; }

 private:
  std::string m_name;
  std::vector<int> m_fds;
};

TEST(FindFilesAPI, FoldersWithPathsBeyond4096BytesAreNotListed) {
  TempDir dir;
  const DeepChain chain(dir.path(), 25);
  const Found found = search(dir.path(), "*.xls");
  std::vector<std::string> expected;
  constexpr std::size_t kPathMax = 4096;  // the system's limit for a path
  for (std::string folder = dir.path() + "/"; folder.size() <= kPathMax;
       folder += chain.name() + "/") {
    expected.push_back(folder + "x.xls");
  }
  ASSERT_LT(expected.size(), 26u);
  EXPECT_EQ(found.entries, expected);
  EXPECT_EQ(found.counters.folders, static_cast<std::int64_t>(expected.size()));
}

// Names reach the list exactly as they are on disk: no shell, no quoting, no escaping.
TEST(FindFilesAPI, NamesWithSpecialCharactersReachTheListUnchanged) {
  TempDir dir;
  const std::vector<std::string> names = {"my report.xls", "it's \"quoted\".xls", "$HOME & co.xls",
                                          "报表 2023.xls", "`ls`;*.xls"};
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    writeFile(dir / "文件夹 $x/" + name, "");
    expected.push_back(dir / "文件夹 $x/" + name);
  }
  EXPECT_THAT(search(dir.path(), "*.xls").entries, UnorderedElementsAreArray(expected));
}

// One walk replayed per pattern, and a search per pattern, both give what the
// folder rules say: per pattern the matching names of a folder (upper-cased name
// order), then each subfolder in turn; three-letter patterns also match longer
// extensions; a folder named like a document is listed and searched; a link back
// to an ancestor is counted but not entered.
TEST(FolderSearch, ReplayAndSearchPerPatternFollowTheFolderRules) {
  TempDir dir;
  for (const char* name : {"a.xls", "B.XLSX", "c.doc", "D.docx", "e.ppt", "f.pptx", "g.txt",
                           "x/old.xls/h.XLS", "x/Y/i.Doc", "x/y2/j.pptx", "z/k.xlsm"}) {
    writeFile(dir / name, std::string(std::string(name).size(), 'b'));
  }
  fs::create_directory_symlink("..", dir / "x/Y/up");
  const std::vector<std::string> xls = {"a.xls", "B.XLSX", "x/old.xls", "x/old.xls/h.XLS",
                                        "z/k.xlsm"};
  const std::vector<std::string> doc = {"c.doc", "D.docx", "x/Y/i.Doc"};
  const std::map<std::string, std::vector<std::string>> expected = {
      {"*.xls", xls},
      {"*.XLS", xls},
      {"*.xlsx", {"B.XLSX"}},
      {"*.XLSX", {"B.XLSX"}},
      {"*.doc", doc},
      {"*.DOC", doc},
      {"*.docx", {"D.docx"}},
      {"*.DOCX", {"D.docx"}},
      {"*.ppt", {"e.ppt", "f.pptx", "x/y2/j.pptx"}},
      {"*.pptx", {"f.pptx", "x/y2/j.pptx"}},
  };
  constexpr std::int64_t kFoldersPerPass = 6;  // x, z; old.xls, Y, y2; up

  const FolderSearch walk(dir.path());
  SearchCounters replayed;
  for (const std::string& pattern : edorix::doclist::dropPatterns()) {
    SCOPED_TRACE(pattern);
    std::vector<std::string> want;
    for (const std::string& name : expected.at(pattern)) want.push_back(dir / name);

    std::vector<std::string> entries;
    const std::int64_t filesBefore = replayed.files;
    walk.run(pattern, replayed, entries);
    EXPECT_EQ(entries, want);
    EXPECT_EQ(replayed.files - filesBefore, static_cast<std::int64_t>(want.size()));

    const Found fresh = search(dir.path(), pattern);
    EXPECT_EQ(fresh.entries, want);
    EXPECT_EQ(fresh.counters.folders, kFoldersPerPass);
  }
  EXPECT_EQ(replayed.folders, 10 * kFoldersPerPass);
}

}  // namespace
