#include "support/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace edorix::test {

namespace {

// True when `path` holds a text the type filter or the folder rules look for: a
// document type or a full stop. Test folders avoid them, so that the entries a
// test makes are judged by what the test puts below its folder, wherever the
// system's temporary folder is.
bool mentionsADocumentType(std::string path) {
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* text : {"xls", "doc", "ppt", "."})
    if (path.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TempDir::TempDir() {
  fs::path base = fs::temp_directory_path();
  if (mentionsADocumentType(base.string())) base = "/tmp";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = (base / "edorix-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
    if (!mentionsADocumentType(pattern)) {
      m_path = pattern;
      return;
    }
    fs::remove(pattern);  // a random name that spells a document type
  }
  throw std::runtime_error("no plain temporary folder name");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only folders would stop the removal of what they hold.
  for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_path, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> treeSnapshot(const std::string& folder) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::string line = it->path().lexically_relative(folder).string() + " ";
    if (it->is_symlink())
      line += "->" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      line += "/";
    else
      line += readFile(it->path());
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

namespace {

std::string folderOf(const char* variable) {
  const char* dir = std::getenv(variable);
  return dir && fs::is_directory(dir) ? std::string(dir) : std::string();
}

}  // namespace

std::string corpusFolder() { return folderOf("EDORIX_CORPUS"); }

std::string fixturesFolder() { return folderOf("EDORIX_FIXTURES"); }

std::string fixture(const std::string& relative) { return fixturesFolder() + "/" + relative; }

}  // namespace edorix::test
