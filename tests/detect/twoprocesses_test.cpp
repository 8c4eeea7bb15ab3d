// Two Edorix processes detecting at the same time in one workspace, with
// something planted at the lock file's path: each gets the rows a run alone gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;

// Starts edorix-scan over `documents` in `workspace`; its output is read later.
FILE* startScan(const std::string& workspace, const std::vector<std::string>& documents) {
  std::string command =
      std::string("'") + EDORIX_SCAN + "' --workspace '" + workspace + "' --files";
  for (const auto& document : documents) command += " '" + document + "'";
  return ::popen((command + " 2>/dev/null").c_str(), "r");
}

// The result rows (R lines) of a scan's output; the scan is ended.
std::vector<std::string> rowsOf(FILE* scan) {
  std::vector<std::string> rows;
  std::string line;
  for (int c; (c = std::fgetc(scan)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (line.rfind("R\t", 0) == 0) rows.push_back(line.substr(line.find('\t', 2) + 1));
    line.clear();
  }
  EXPECT_EQ(::pclose(scan), 0);
  return rows;
}

TEST(TwoProcesses, APlantedLockPathDoesNotLetThemShareTheWorkspace) {
  TempDir dir;
  const char* versions[] = {"12.0000", "14.0000", "15.0000", "16.0000"};
  std::vector<std::string> documents;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    const bool excel = i % 2 == 0;
    documents.push_back(dir / ("docs/d" + std::to_string(i) + (excel ? ".xlsx" : ".docx")));
    fs::create_directories(dir / "docs");
    ASSERT_TRUE(writeOfficePackage(
        documents.back(),
        appXml(excel ? "Microsoft Excel" : "Microsoft Office Word", versions[i % 4])));
  }
  const std::vector<std::string> alone = rowsOf(startScan(dir / "alone", documents));
  ASSERT_EQ(alone.size(), documents.size());

  const std::vector<std::function<void(const std::string&)>> plants = {
      [](const std::string& lock) { fs::create_symlink("/nonexistent/lock", lock); },
      [](const std::string& lock) { fs::create_directories(lock + "/inside"); },
  };
  for (std::size_t i = 0; i < plants.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string workspace = dir / ("shared" + std::to_string(i));
    fs::create_directories(workspace);
    plants[i](workspace + "/.edorix.lock");
    FILE* first = startScan(workspace, documents);
    FILE* second = startScan(workspace, documents);
    EXPECT_EQ(rowsOf(first), alone);
    EXPECT_EQ(rowsOf(second), alone);
  }
}

}  // namespace
}  // namespace edorix::test
