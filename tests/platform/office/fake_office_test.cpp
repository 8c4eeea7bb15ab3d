// The recording fake that the callers' tests use stands in for the real layer.
#include "support/fake_office.h"

#include <gtest/gtest.h>

#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace edorix::test {
namespace {

using namespace edorix::platform::office;

TEST(FakeOffice, RecordsCallsAndWritesPdfsOfTheVisibleSheets) {
  TempDir dir;
  FakeOffice office;
  office.addWorkbook("/d/book.xlsx", {{"One", "Two", "Three"}, false});
  office.failOn("Worksheets(3).PrintOut");
  auto excel = office.createExcel("EXCEL.Application").value;
  auto book = excel->workbooks().open("/d/book.xlsx", WorkbookOpenArgs{0, {}}).value;
  ASSERT_TRUE(book);
  EXPECT_EQ(book->sheets().item(2).value->name().value, "Two");
  EXPECT_TRUE(book->worksheets().item(2).value->setVisible(false).ok());
  EXPECT_FALSE(book->worksheets().item(3).value->printOut().ok());
  EXPECT_TRUE(book->activeSheet().value->pageSetup()->setFitToPagesTall(0).ok());
  ExportAsFixedFormatArgs args;
  args.fileName = dir / "book.pdf";
  args.ignorePrintAreas = true;
  EXPECT_TRUE(book->exportAsFixedFormat(args).ok());
  EXPECT_EQ(readPdfPages(args.fileName).size(), 2u);
  EXPECT_EQ(excel->workbooks().open("/d/other.xlsx").call.status, CallStatus::OpenFailed);
  EXPECT_EQ(office.calls(),
            (std::vector<std::string>{
                "create EXCEL.Application", "Workbooks.Open /d/book.xlsx CorruptLoad=0",
                "Sheets(2)", "Sheets(2).Name", "Worksheets(2)", "Worksheets(2).Visible=false",
                "Worksheets(3)", "Worksheets(3).PrintOut", "ActiveSheet",
                "ActiveSheet.PageSetup.FitToPagesTall=0",
                "ExportAsFixedFormat Type=0 FileName=" + args.fileName +
                    " Quality=0 IncludeDocProperties=false IgnorePrintAreas=true "
                    "OpenAfterPublish=false",
                "Workbooks.Open /d/other.xlsx"}));
}

TEST(FakeOffice, WorksheetsLeaveOutTheOtherSheets) {
  FakeOffice office;
  office.addWorkbook("/d/mixed.xlsx", {{"Chart1", "Data", "Macro1", "Totals"}, false});
  office.markOtherSheets("/d/mixed.xlsx", {"Chart1", "Macro1"});
  auto excel = office.createExcel("excel.application").value;
  auto book = excel->workbooks().open("/d/mixed.xlsx").value;
  ASSERT_TRUE(book);
  EXPECT_EQ(book->sheets().count().value, 4);
  EXPECT_EQ(book->worksheets().count().value, 2);
  EXPECT_EQ(book->worksheets().item(2).value->name().value, "Totals");
  EXPECT_EQ(book->sheets().item(2).value->name().value, "Data");
  EXPECT_FALSE(book->worksheets().item(3).ok());
}

TEST(FakeOffice, WordAndPowerPointSaveThePagesOfTheDocument) {
  TempDir dir;
  FakeOffice office;
  office.addDocument("/d/talk.pptx", 4);
  auto powerpoint = office.createPowerPoint("PowerPoint.Application").value;
  auto talk = powerpoint->presentations().open("/d/talk.pptx", {{}, {}, false}).value;
  ASSERT_TRUE(talk);
  EXPECT_TRUE(talk->printOptions().setNumberOfCopies(2).ok());
  EXPECT_TRUE(talk->saveAs(dir / "talk.pdf", 32).ok());
  EXPECT_EQ(readPdfPages(dir / "talk.pdf").size(), 4u);
  EXPECT_FALSE(office.createWord("Excel.Application").ok());
  EXPECT_EQ(office.callsStartingWith("PrintOptions."),
            std::vector<std::string>{"PrintOptions.NumberOfCopies=2"});
}

}  // namespace
}  // namespace edorix::test
