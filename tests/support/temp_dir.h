#pragma once

#include <string>
#include <vector>

namespace edorix::test {

// A fresh folder below the system's temporary folder, removed with everything in
// it (read-only items included) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};

// Writes `bytes` to `path`, creating missing parent folders.
void writeFile(const std::string& path, const std::string& bytes);
// The whole content of `path`; empty when it cannot be read.
std::string readFile(const std::string& path);

// Every entry below `folder`, in path order, one line each: its path relative to
// `folder` and what it is: a file's bytes, "->" and a link's target (links are never
// followed), or "/" for a folder. Empty when `folder` is missing.
std::vector<std::string> treeSnapshot(const std::string& folder);

// Folder of the real-document corpus (EDORIX_CORPUS), empty when it is not there.
std::string corpusFolder();
// Folder of the documents kept with the tests (EDORIX_FIXTURES), empty when it is not there.
std::string fixturesFolder();
// fixturesFolder() + "/" + relative, e.g. fixture("poi/56278.xlsx"); a path that does not
// exist when the folder is missing.
std::string fixture(const std::string& relative);

}  // namespace edorix::test
