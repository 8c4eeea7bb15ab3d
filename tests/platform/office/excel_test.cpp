// The Excel automation object on the real office, with real workbooks.
#include <gtest/gtest.h>

#include <filesystem>

#include "office_fixture.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;

class ExcelTest : public OfficeFixture {
 protected:
  void SetUp() override {
    OfficeFixture::SetUp();
    auto excel = factory().createExcel("Excel.Application");
    ASSERT_TRUE(excel.ok()) << excel.call.message;
    m_excel = std::move(excel.value);
  }

  void TearDown() override {
    m_excel.reset();
    OfficeFixture::TearDown();
  }

  std::unique_ptr<ExcelWorkbook> open(const std::string& path) {
    auto book = m_excel->workbooks().open(path, WorkbookOpenArgs{0, std::nullopt});
    EXPECT_TRUE(book.ok()) << book.call.message;
    return std::move(book.value);
  }

  std::vector<std::string> sheetNames(ExcelWorkbook& book) {
    std::vector<std::string> names;
    const auto count = book.sheets().count();
    for (int i = 1; i <= count.value; ++i)
      names.push_back(book.sheets().item(i).value->name().value);
    return names;
  }

  // Exports the workbook to <out>/<name> and returns the pages of the PDF.
  std::vector<edorix::test::PdfPage> exportPages(ExcelWorkbook& book, const std::string& name,
                                                 bool ignorePrintAreas = false) {
    ExportAsFixedFormatArgs args;
    args.fileName = m_out / name;
    args.ignorePrintAreas = ignorePrintAreas;
    const CallResult exported = book.exportAsFixedFormat(args);
    EXPECT_TRUE(exported.ok()) << exported.message;
    return edorix::test::readPdfPages(args.fileName);
  }

  std::unique_ptr<ExcelApplication> m_excel;
};

TEST_F(ExcelTest, ListsTheSheetNamesOfARealWorkbookInOrder) {
  auto book = open(fixture("PhpSpreadsheet/issue.3613.xlsx"));
  ASSERT_TRUE(book);
  const auto names = sheetNames(*book);
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names[0], "1月");
  EXPECT_EQ(names[11], "12月");
  EXPECT_EQ(book->worksheets().count().value, 13);
  EXPECT_EQ(book->sheets().item(14).call.status, CallStatus::InvalidArgument);
  EXPECT_EQ(book->sheets().item(0).call.status, CallStatus::InvalidArgument);
  EXPECT_FALSE(book->readOnly().value);
  EXPECT_TRUE(book->close(false).ok());
  EXPECT_TRUE(m_excel->quit().ok());
}

TEST_F(ExcelTest, ActivateChoosesTheActiveSheet) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  ASSERT_TRUE(book->worksheets().item(3).value->activate().ok());
  const auto active = book->activeSheet();
  ASSERT_TRUE(active.ok()) << active.call.message;
  EXPECT_EQ(active.value->name().value, "Fixed-Rate Advances");
}

TEST_F(ExcelTest, HiddenSheetsAreLeftOutOfThePdf) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  const auto all = exportPages(*book, "all.pdf");
  const std::string allText = edorix::test::pdfText(m_out / "all.pdf");
  ASSERT_NE(allText.find("Fixed-Rate Advances"), std::string::npos);
  for (int position = 2; position <= 10; ++position) {
    ASSERT_TRUE(book->worksheets().item(position).value->setVisible(false).ok());
  }
  const auto first = exportPages(*book, "first.pdf");
  EXPECT_GT(all.size(), first.size());
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(edorix::test::pdfText(m_out / "first.pdf").find("Fixed-Rate Advances"),
            std::string::npos);
  // As in Excel, the last visible sheet stays visible.
  EXPECT_FALSE(book->worksheets().item(1).value->setVisible(false).ok());
}

TEST_F(ExcelTest, FitToOnePageAndPaperSizeShapeThePdfPages) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  const auto plain = exportPages(*book, "plain.pdf");
  const int sheets = book->sheets().count().value;
  ASSERT_GT(static_cast<int>(plain.size()), sheets);  // some sheet spans several pages
  for (int position = 1; position <= sheets; ++position) {
    ASSERT_TRUE(book->worksheets().item(position).value->activate().ok());
    auto setup = book->activeSheet().value->pageSetup();
    ASSERT_TRUE(setup->setZoom(false).ok());
    ASSERT_TRUE(setup->setFitToPagesWide(1).ok());
    ASSERT_TRUE(setup->setFitToPagesTall(1).ok());
    ASSERT_TRUE(setup->setPaperSize(8).ok());  // A3
  }
  const auto fitted = exportPages(*book, "fitted.pdf");
  ASSERT_EQ(static_cast<int>(fitted.size()), sheets);
  for (const auto& page : fitted) {  // A3 portrait: 297 × 420 mm
    EXPECT_NEAR(page.width, 841.9, 2);
    EXPECT_NEAR(page.height, 1190.6, 2);
  }
}

TEST_F(ExcelTest, LandscapeOrientationTurnsThePage) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  auto sheet = book->worksheets().item(1).value;
  EXPECT_EQ(sheet->pageSetup()->setOrientation(3).status, CallStatus::InvalidArgument);
  EXPECT_EQ(sheet->pageSetup()->setPaperSize(12345).status, CallStatus::InvalidArgument);
  ASSERT_TRUE(sheet->pageSetup()->setOrientation(2).ok());
  ASSERT_TRUE(sheet->pageSetup()->setPaperSize(9).ok());  // A4 stays landscape
  for (int position = 2; position <= 10; ++position) {
    book->worksheets().item(position).value->setVisible(false);
  }
  const auto pages = exportPages(*book, "landscape.pdf");
  ASSERT_FALSE(pages.empty());
  EXPECT_NEAR(pages[0].width, 841.9, 2);
  EXPECT_NEAR(pages[0].height, 595.3, 2);
}

// A workbook of one sheet with 300 numbered rows, of which the print area holds two.
void writeWorkbookWithPrintArea(const std::string& path) {
  std::string rows;
  for (int row = 1; row <= 300; ++row) {
    const std::string r = std::to_string(row);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c></row>";
  }
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  ASSERT_TRUE(edorix::test::writeZip(
      path,
      {{"[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
       {"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            rel +
            "/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>"},
       {"xl/workbook.xml",
        "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
            "\"><sheets>"
            "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
            "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$A$2</definedName>"
            "</definedNames></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
            rel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "</Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>"}}));
}

TEST_F(ExcelTest, IgnoringPrintAreasChangesThePageCount) {
  writeWorkbookWithPrintArea(m_out / "area.xlsx");
  auto book = open(m_out / "area.xlsx");
  ASSERT_TRUE(book);
  const auto withAreas = exportPages(*book, "areas.pdf", false);
  const auto withoutAreas = exportPages(*book, "whole.pdf", true);
  EXPECT_EQ(withAreas.size(), 1u);
  EXPECT_GT(withoutAreas.size(), 3u);
}

TEST_F(ExcelTest, LeavesTheUsersFileUntouchedAndNoLockFileBesideIt) {
  TempDir docs;
  const std::string path = docs / "my book.xlsx";
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), path);
  const std::string before = edorix::test::readFile(path);
  auto book = open(path);
  ASSERT_TRUE(book);
  book->worksheets().item(2).value->setVisible(false);
  book->worksheets().item(1).value->pageSetup()->setOrientation(2);
  exportPages(*book, "out.pdf");
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(docs.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  };
  EXPECT_EQ(listing(), std::vector<std::string>{"my book.xlsx"});  // while it is open
  ASSERT_TRUE(book->close(false).ok());
  EXPECT_EQ(book->sheets().count().call.status, CallStatus::Failed);  // closed workbook
  EXPECT_EQ(listing(), std::vector<std::string>{"my book.xlsx"});
  EXPECT_EQ(edorix::test::readFile(path), before);
}

TEST_F(ExcelTest, DocumentsThatCannotOpenFailCleanly) {
  TempDir docs;
  edorix::test::writeFile(docs / "garbage.xlsx", "this is no workbook at all\n");
  std::filesystem::copy_file(fixture("docling/unit_test_headers.docx"), docs / "word.xlsx");
  const std::vector<std::string> paths{docs / "missing.xlsx", docs.path(), docs / "garbage.xlsx",
                                       fixture("excelize/encryptAES.xlsx"), docs / "word.xlsx"};
  for (const auto& path : paths) {
    const auto book = m_excel->workbooks().open(path);
    EXPECT_EQ(book.call.status, CallStatus::OpenFailed) << path << ": " << book.call.message;
  }
  // The office is still there for the next workbook.
  EXPECT_TRUE(open(fixture("poi/56278.xlsx")));
}

TEST_F(ExcelTest, QuitEndsTheOfficeAndLaterCallsFail) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  ASSERT_FALSE(edorix::test::processesMentioning(profiles()).empty());
  ASSERT_TRUE(m_excel->quit().ok());
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  EXPECT_EQ(book->sheets().count().call.status, CallStatus::OfficeGone);
  EXPECT_EQ(m_excel->workbooks().open(fixture("poi/56278.xlsx")).call.status,
            CallStatus::OfficeGone);
}

}  // namespace
}  // namespace edorix::platform::office
