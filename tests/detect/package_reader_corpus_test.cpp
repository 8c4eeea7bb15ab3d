// Detection in memory against the window's procedure over every document of the
// real-document corpus (damaged and odd ones included). Runs only where the corpus is
// present.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "detect/classify.h"
#include "detect/detect_package.h"
#include "detect/package_reader.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace edorix::detect;

// Every document gets from the in-memory reading exactly the rows the detection run
// gives it by copying it into the workspace, unpacking it and reading docProps/app.xml.
TEST(PackageReaderCorpus, EveryDocumentGetsTheRowsOfTheWindowsProcedure) {
  const std::string corpus = edorix::test::corpusFolder();
  if (corpus.empty()) GTEST_SKIP() << "no document corpus (EDORIX_CORPUS names none that exists)";
  std::vector<std::string> documents;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && extension != ".md" && extension != ".tsv")
      documents.push_back(entry.path().string());
  }
  std::sort(documents.begin(), documents.end());
  ASSERT_GT(documents.size(), 1000u);

  edorix::test::TempDir dir;
  const TempWorkspace workspace(dir / "cache/Tarnwellsoft/edorixtemp");
  std::size_t withRows = 0;
  for (const std::string& document : documents) {
    const std::vector<std::string> windowRows = isLegacyPath(document)
                                                    ? std::vector<std::string>{kLegacyRow}
                                                    : detectPackage(workspace, document, {}).rows;
    const DocumentReading reading = detectDocument(document);
    EXPECT_EQ(reading.rows, windowRows) << fs::relative(document, corpus).string();
    EXPECT_EQ(reading.status, DocumentReading::Status::Read) << document;
    if (!windowRows.empty()) ++withRows;
  }
  std::printf("%zu documents compared, %zu of them with rows\n", documents.size(), withRows);
}
