// The Excel automation object on the real office, with real workbooks.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/office/libreoffice.h"
#include "support/office_processes.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;

class ExcelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_profiles = new TempDir; }
  static void TearDownTestSuite() { delete s_profiles; }

  void SetUp() override {
    ASSERT_FALSE(edorix::test::corpusFolder().empty()) << "the document corpus is missing";
    OfficeSettings settings;
    settings.profileRoot = s_profiles->path();
    m_factory = createLibreOfficeAutomation(settings);
    auto excel = m_factory->createExcel("Excel.Application");
    ASSERT_TRUE(excel.ok()) << excel.call.message;
    m_excel = std::move(excel.value);
  }

  void TearDown() override {
    m_excel.reset();
    // No office of this test outlives its application object.
    EXPECT_TRUE(edorix::test::processesMentioning(s_profiles->path()).empty());
  }

  static std::string corpus(const std::string& relative) {
    return edorix::test::corpusFolder() + "/" + relative;
  }

  std::unique_ptr<ExcelWorkbook> open(const std::string& path) {
    auto book = m_excel->workbooks().open(path, WorkbookOpenArgs{0, std::nullopt});
    EXPECT_TRUE(book.ok()) << book.call.message;
    return std::move(book.value);
  }

  std::vector<std::string> sheetNames(ExcelWorkbook& book) {
    std::vector<std::string> names;
    const auto count = book.sheets().count();
    for (int i = 1; i <= count.value; ++i) names.push_back(book.sheets().item(i).value->name().value);
    return names;
  }

  inline static TempDir* s_profiles = nullptr;
  TempDir m_out;
  std::unique_ptr<AutomationFactory> m_factory;
  std::unique_ptr<ExcelApplication> m_excel;
};

TEST_F(ExcelTest, ListsTheSheetNamesOfARealWorkbookInOrder) {
  auto book = open(corpus("PhpSpreadsheet/issue.3613.xlsx"));
  ASSERT_TRUE(book);
  const auto names = sheetNames(*book);
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names[0], "1月");
  EXPECT_EQ(names[11], "12月");
  EXPECT_TRUE(book->close(false).ok());
  EXPECT_TRUE(m_excel->quit().ok());
}

}  // namespace
}  // namespace edorix::platform::office
