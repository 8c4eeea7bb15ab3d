// Detection over every document of the real-document corpus (1,791 files from public
// test suites, damaged and odd ones included). Runs only where the corpus is present.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "detect/detect_package.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace edorix::detect;
using edorix::test::readFile;
using edorix::test::TempDir;

namespace {

// Whether `path` is a zip package that lists `member` and whose every member reads back
// whole with a matching checksum: read with minizip directly, not through the
// extraction under test.
bool intactPackageWith(const std::string& path, const char* member) {
  const unzFile zip = unzOpen64(path.c_str());
  if (!zip) return false;
  bool intact = unzLocateFile(zip, member, 1) == UNZ_OK;
  std::vector<char> buffer(1 << 16);
  for (int at = unzGoToFirstFile(zip); intact && at == UNZ_OK; at = unzGoToNextFile(zip)) {
    int read = 0;
    intact = unzOpenCurrentFile(zip) == UNZ_OK;
    while (intact && (read = unzReadCurrentFile(zip, buffer.data(), buffer.size())) > 0) {
    }
    intact = intact && read == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
  }
  unzClose(zip);
  return intact;
}

std::vector<std::string> corpusDocuments(const std::string& corpus) {
  static const std::set<std::string> endings{".doc", ".docx", ".docm", ".dotx", ".dotm",
                                             ".xls", ".xlsx", ".xlsm", ".xltx", ".xltm",
                                             ".ppt", ".pptx", ".pptm", ".potx", ".ppsx"};
  std::vector<std::string> documents;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.is_regular_file() && endings.count(entry.path().extension().string()))
      documents.push_back(entry.path().string());
  }
  std::sort(documents.begin(), documents.end());
  return documents;
}

}  // namespace

// Each document, copied beside the test as a user's file, goes through detection: it
// stays byte for byte as it was, the workspace is empty afterwards, and an undamaged
// package with a docProps/app.xml yields its metadata.
TEST(DetectPackageCorpus, EveryRealDocumentIsReadAndLeftAsItWas) {
  const std::string corpus = edorix::test::corpusFolder();
  if (corpus.empty()) GTEST_SKIP() << "no document corpus (EDORIX_CORPUS names none that exists)";
  const auto documents = corpusDocuments(corpus);
  ASSERT_GT(documents.size(), 1000u);
  TempDir dir;
  const TempWorkspace ws(dir / "cache/Tarnwellsoft/edorixtemp");
  int withMetadata = 0;
  int intact = 0;
  for (const std::string& original : documents) {
    const std::string name = fs::relative(original, corpus).string();
    const std::string document = dir / ("user" + fs::path(original).extension().string());
    fs::copy_file(original, document, fs::copy_options::overwrite_existing);
    const std::string before = readFile(document);
    struct stat statBefore {};
    ::stat(document.c_str(), &statBefore);

    const PackageOutcome outcome = detectPackage(ws, document, {});

    EXPECT_EQ(readFile(document), before) << name;
    struct stat statAfter {};
    ::stat(document.c_str(), &statAfter);
    EXPECT_EQ(statAfter.st_mtim.tv_sec, statBefore.st_mtim.tv_sec) << name;
    EXPECT_EQ(statAfter.st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec) << name;
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(ws.workFolder()))
      left.push_back(fs::relative(entry.path(), ws.workFolder()).string());
    EXPECT_EQ(left, std::vector<std::string>{"twaa"}) << name;
    if (intactPackageWith(document, "docProps/app.xml")) {
      ++intact;
      EXPECT_TRUE(outcome.hasMetadata) << name;
    }
    if (outcome.hasMetadata) ++withMetadata;
    fs::remove(document);
  }
  std::printf("%zu documents: %d undamaged packages with docProps/app.xml, %d yielded metadata\n",
              documents.size(), intact, withMetadata);
}
