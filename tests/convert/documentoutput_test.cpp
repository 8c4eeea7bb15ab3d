// The output of one document on the recording office: the exact calls for Word,
// PowerPoint and each sheet mode of a workbook, and the result lines.
#include "convert/documentoutput.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "convert/pagecount.h"
#include "support/fake_office.h"
#include "support/temp_dir.h"

namespace edorix::convert {
namespace {

namespace office = edorix::platform::office;
using edorix::test::FakeOffice;
using edorix::test::TempDir;
using printopts::ExcelArea;
using printopts::SheetMode;
using Calls = std::vector<std::string>;

// The calls recorded since `from`.
Calls callsSince(const FakeOffice& fake, std::size_t from) {
  // The starting index is cast for iterator arithmetic. It must not exceed the number of recorded
  // calls.
  return Calls(fake.calls().begin() + static_cast<std::ptrdiff_t>(from), fake.calls().end());
}

// The expected type flags for one path. More than one may be set.
struct KindCase {
  std::string path;
  bool word, powerPoint, excel;
};

// Type tests look for the all-lowercase or all-uppercase extension text anywhere in the path. A
// mixed-case "Docx" matches nothing, and a folder named x.doc makes b.xls both Word and Excel.
TEST(DocumentKinds, TestTheTextsAnywhereInThePathInTwoLetterCases) {
  const KindCase cases[] = {
      {"/d/a.doc", true, false, false},      {"/d/a.DOCX", true, false, false},
      {"/d/a.pptx", false, true, false},     {"/d/a.PPT", false, true, false},
      {"/d/a.xlsx", false, false, true},     {"/d/a.XLS", false, false, true},
      {"/d/a.Docx", false, false, false},    {"/d/a.pdf", false, false, false},
      {"/d/x.doc/b.xls", true, false, true},  // a folder name counts too
  };
  for (const KindCase& c : cases) {
    const DocumentKinds kinds = documentKinds(c.path);
    EXPECT_EQ(kinds.word, c.word) << c.path;
    EXPECT_EQ(kinds.powerPoint, c.powerPoint) << c.path;
    EXPECT_EQ(kinds.excel, c.excel) << c.path;
  }
}

// One Word run. converting chooses SaveAs over PrintOut, present says whether the fake knows the
// document, and failOn names a call the fake makes fail. expected lists the calls after Word was
// created.
struct WordCase {
  const char* what;
  bool converting;
  bool present;
  std::string failOn;
  Calls expected;
  FailureCause outcome;
};

// The document is closed without saving in every case where it opened, even after a failed SaveAs
// or PrintOut. A document that never opens gets no Close call.
TEST(WordOutput, OpensOutputsAndClosesWithoutSavingAndReportsFailure) {
  const TempDir temp;
  const std::string doc = "/d/letter.docx";
  const std::string pdf = temp / "letter.pdf";
  const WordCase cases[] = {
      {"converting",
       true,
       true,
       "",
       {"Documents.Open " + doc, "SaveAs " + pdf + " 17", "Close false"},
       FailureCause::None},
      {"printing",
       false,
       true,
       "",
       {"Documents.Open " + doc, "PrintOut", "Close false"},
       FailureCause::None},
      {"a document that does not open",
       true,
       false,
       "",
       {"Documents.Open " + doc},
       FailureCause::NotOpened},
      {"a failed conversion",
       true,
       true,
       "SaveAs",
       {"Documents.Open " + doc, "SaveAs " + pdf + " 17", "Close false"},
       FailureCause::Failed},
      {"a failed print-out",
       false,
       true,
       "PrintOut",
       {"Documents.Open " + doc, "PrintOut", "Close false"},
       FailureCause::Failed},
  };
  for (const WordCase& c : cases) {
    FakeOffice fake;
    if (c.present) fake.addDocument(doc, 4);
    if (!c.failOn.empty()) fake.failOn(c.failOn);
    auto word = fake.createWord("Word.Application");
    ASSERT_TRUE(word.ok());
    // Taken after createWord, so the creation call is left out of the comparison.
    const std::size_t from = fake.calls().size();
    EXPECT_EQ(outputWordDocument(*word.value, doc, pdf, c.converting), c.outcome) << c.what;
    EXPECT_EQ(callsSince(fake, from), c.expected) << c.what;
  }
  EXPECT_EQ(GetPages(pdf), 4);  // written by the first case, the PDF of all four pages
}

// Passes the recording office through and notes when a presentation object goes.
class ReleaseWatch : public office::AutomationFactory {
 public:
  explicit ReleaseWatch(FakeOffice& fake) : m_fake(fake) {}
  // Counts presentation objects destroyed so far. The wrappers hold a reference to it, so this
  // factory must outlive them.
  int released = 0;

  office::Result<std::unique_ptr<office::ExcelApplication>> createExcel(
      std::string_view id) override {
    return m_fake.createExcel(id);
  }
  office::Result<std::unique_ptr<office::WordApplication>> createWord(
      std::string_view id) override {
    return m_fake.createWord(id);
  }
  office::Result<std::unique_ptr<office::PowerPointApplication>> createPowerPoint(
      std::string_view id) override;

 private:
  FakeOffice& m_fake;
};

// Forwards each call to the wrapped presentation and counts its own destruction.
class WatchedPresentation : public office::PowerPointPresentation {
 public:
  WatchedPresentation(std::unique_ptr<office::PowerPointPresentation> inner, int& released)
      : m_inner(std::move(inner)), m_released(released) {}
  ~WatchedPresentation() override { ++m_released; }
  office::CallResult saveAs(const std::string& path, int format) override {
    return m_inner->saveAs(path, format);
  }
  office::PowerPointPrintOptions& printOptions() override { return m_inner->printOptions(); }
  office::CallResult printOut() override { return m_inner->printOut(); }

 private:
  std::unique_ptr<office::PowerPointPresentation> m_inner;
  int& m_released;
};

// Serves as its own presentations collection, so every open goes through this wrapper and its
// result can be wrapped.
class WatchedPowerPoint : public office::PowerPointApplication,
                          public office::PowerPointPresentations {
 public:
  WatchedPowerPoint(std::unique_ptr<office::PowerPointApplication> inner, int& released)
      : m_inner(std::move(inner)), m_released(released) {}
  office::PowerPointPresentations& presentations() override { return *this; }
  office::Result<std::unique_ptr<office::PowerPointPresentation>> open(
      const std::string& path, const office::PresentationOpenArgs& args) override {
    auto opened = m_inner->presentations().open(path, args);
    // The call result of the inner open is kept, so a failed open reports the same failure. A
    // value is set only on success.
    office::Result<std::unique_ptr<office::PowerPointPresentation>> out{opened.call};
    if (opened.ok())
      out.value = std::make_unique<WatchedPresentation>(std::move(opened.value), m_released);
    return out;
  }

 private:
  std::unique_ptr<office::PowerPointApplication> m_inner;
  int& m_released;
};

office::Result<std::unique_ptr<office::PowerPointApplication>> ReleaseWatch::createPowerPoint(
    std::string_view id) {
  auto created = m_fake.createPowerPoint(id);
  office::Result<std::unique_ptr<office::PowerPointApplication>> out{created.call};
  if (created.ok())
    out.value = std::make_unique<WatchedPowerPoint>(std::move(created.value), released);
  return out;
}

// Three runs, each of which creates a new PowerPoint application. The count of destroyed
// presentations rises after each successful output. A missing file fails at the open, leaving
// nothing to release.
TEST(PresentationOutput, NewObjectEachTimeOpenedWithoutWindowAndLetGoAfterItsOutput) {
  const TempDir temp;
  const std::string slides = "/d/talk.pptx";
  const std::string pdf = temp / "talk.pdf";
  FakeOffice fake;
  fake.addDocument(slides, 5);
  ReleaseWatch factory(fake);

  EXPECT_EQ(outputPresentation(factory, slides, pdf, true), FailureCause::None);
  EXPECT_EQ(factory.released, 1);
  EXPECT_EQ(GetPages(pdf), 5);
  // Printing needs no PDF path. The five PrintOptions settings precede PrintOut in the recorded
  // calls.
  EXPECT_EQ(outputPresentation(factory, slides, "", false), FailureCause::None);
  EXPECT_EQ(factory.released, 2);
  EXPECT_EQ(outputPresentation(factory, "/d/gone.pptx", pdf, true), FailureCause::NotOpened);

  EXPECT_EQ(fake.calls(), (Calls{
                              "create PowerPoint.Application",
                              "Presentations.Open " + slides + " WithWindow=false",
                              "SaveAs " + pdf + " 32",
                              "create PowerPoint.Application",
                              "Presentations.Open " + slides + " WithWindow=false",
                              "PrintOptions.NumberOfCopies=2",
                              "PrintOptions.Collate=false",
                              "PrintOptions.PrintHiddenSlides=false",
                              "PrintOptions.FitToPage=true",
                              "PrintOptions.FrameSlides=true",
                              "PrintOut",
                              "create PowerPoint.Application",
                              "Presentations.Open /d/gone.pptx WithWindow=false",
                          }));
}

// Runs the workbook output on a fresh recording office and gives the calls after
// the creation of Excel.
struct WorkbookRun {
  Calls calls;
  FailureCause outcome = FailureCause::None;
  bool opened = false;
  std::size_t callsWhenOpened = 0;
};

// The callback given to outputWorkbook marks when the workbook counts as opened. The
// missing-workbook test shows it is not called when the open fails.
WorkbookRun runWorkbook(FakeOffice& fake, const std::string& path, const std::string& pdf,
                        const OutputOptions& options) {
  auto excel = fake.createExcel("excel.application");
  const std::size_t from = fake.calls().size();
  WorkbookRun run;
  run.outcome = outputWorkbook(*excel.value, path, pdf, options, [&] {
    run.opened = true;
    run.callsWhenOpened = fake.calls().size() - from;
  });
  run.calls = callsSince(fake, from);
  return run;
}

// The expected export record. IgnorePrintAreas is true for every sheet with ExcelArea::All and
// false by position.
std::string exportLine(const std::string& pdf, bool ignorePrintAreas) {
  return "ExportAsFixedFormat Type=0 FileName=" + pdf +
         " Quality=0 IncludeDocProperties=false IgnorePrintAreas=" +
         (ignorePrintAreas ? "true" : "false") + " OpenAfterPublish=false";
}

// Each sheet is fetched, activated and given the orientation, then set up through ActiveSheet. The
// two one-page sheets export to a 2-page PDF.
TEST(WorkbookOutput, AllSheetsSetsOrientationAndPageSetupThenExportsAndCloses) {
  const TempDir temp;
  const std::string pdf = temp / "book.pdf";
  FakeOffice fake;
  fake.addWorkbook("/d/book.xlsx", {{"One", "Two"}});
  OutputOptions options;
  options.sheetMode = SheetMode::All;
  options.fitOnePageWide = true;
  options.fitOnePage = true;
  options.paperCode = 8;
  options.orientationCode = 2;
  options.area = ExcelArea::All;

  const WorkbookRun run = runWorkbook(fake, "/d/book.xlsx", pdf, options);
  // Sheets.Count follows the open even when every sheet is output.
  Calls expected = {"Workbooks.Open /d/book.xlsx CorruptLoad=0", "Sheets.Count"};
  for (const std::string sheet : {"Worksheets(1)", "Worksheets(2)"}) {
    for (const std::string& line :
         {sheet, sheet + ".Activate", sheet + ".PageSetup.Orientation=2",
          std::string("ActiveSheet"), std::string("ActiveSheet.PageSetup.Zoom=false"),
          std::string("ActiveSheet.PageSetup.FitToPagesWide=1"),
          std::string("ActiveSheet.PageSetup.FitToPagesTall=1"),
          std::string("ActiveSheet.PageSetup.papersize=8")})
      expected.push_back(line);
  }
  expected.push_back(exportLine(pdf, true));
  expected.push_back("Close false");
  EXPECT_EQ(run.calls, expected);
  EXPECT_EQ(run.outcome, FailureCause::None);
  EXPECT_EQ(run.callsWhenOpened, 1u);  // the result line follows the open, before the sheets
  EXPECT_EQ(GetPages(pdf), 2);
}

// The two fit switches and a paper code, with the exact ActiveSheet.PageSetup calls they must
// produce.
struct SetupCase {
  bool wide;
  bool page;
  int paperCode;
  Calls expected;
};

// By name, no orientation is ever set. With only "one page" on, paper comes first and no
// FitToPagesWide is set. With neither switch on there is no setup at all, and a paper code of 0
// sets no paper.
TEST(WorkbookOutput, PageSetupFollowsTheFitSwitches) {
  const TempDir temp;
  const SetupCase cases[] = {
      {true,
       true,
       9,
       {"ActiveSheet.PageSetup.Zoom=false", "ActiveSheet.PageSetup.FitToPagesWide=1",
        "ActiveSheet.PageSetup.FitToPagesTall=1", "ActiveSheet.PageSetup.papersize=9"}},
      {true,
       false,
       9,
       {"ActiveSheet.PageSetup.Zoom=false", "ActiveSheet.PageSetup.FitToPagesWide=1",
        "ActiveSheet.PageSetup.FitToPagesTall=0", "ActiveSheet.PageSetup.papersize=9"}},
      {false,
       true,
       9,
       {"ActiveSheet.PageSetup.papersize=9", "ActiveSheet.PageSetup.Zoom=false",
        "ActiveSheet.PageSetup.FitToPagesTall=1"}},
      {false, false, 9, {}},
      // an unknown paper text sets no paper size
      {true,
       true,
       0,
       {"ActiveSheet.PageSetup.Zoom=false", "ActiveSheet.PageSetup.FitToPagesWide=1",
        "ActiveSheet.PageSetup.FitToPagesTall=1"}},
  };
  for (const SetupCase& c : cases) {
    FakeOffice fake;
    fake.addWorkbook("/d/b.xls", {{"Only"}});
    OutputOptions options;
    options.sheetMode = SheetMode::ByName;
    options.chosenNames = {"Only"};
    options.fitOnePageWide = c.wide;
    options.fitOnePage = c.page;
    options.paperCode = c.paperCode;
    options.orientationCode = 1;  // never set by name
    runWorkbook(fake, "/d/b.xls", temp / "b.pdf", options);
    EXPECT_EQ(fake.callsStartingWith("ActiveSheet.PageSetup"), c.expected)
        << "Check2 " << c.wide << " Check4 " << c.page;
    EXPECT_TRUE(fake.callsStartingWith("Worksheets(1).PageSetup").empty());
  }
}

// A sheet is chosen when its name occurs in the joined names "Sales2020Q1". "2020Q" spans two
// chosen names and still matches. "sales" does not match because case counts, and "Other" does not
// occur. Chosen sheets are activated and printed in turn, and the others are hidden.
TEST(WorkbookOutput, ByNameChoosesSheetsWithinAndAcrossTheJoinedNamesAndPrintsThem) {
  FakeOffice fake;
  fake.addWorkbook("/d/b.xlsx", {{"Sales", "2020Q", "Q1", "Other", "sales"}});
  OutputOptions options;
  options.converting = false;
  options.sheetMode = SheetMode::ByName;
  options.chosenNames = {"Sales2020", "Q1"};  // joined "Sales2020Q1"
  options.area = ExcelArea::All;

  const WorkbookRun run = runWorkbook(fake, "/d/b.xlsx", "", options);
  Calls chosen;
  for (const std::string& line : run.calls) {
    if (line.find(".Activate") != std::string::npos || line.find(".Visible") != std::string::npos ||
        line.find(".PrintOut") != std::string::npos)
      chosen.push_back(line);
  }
  EXPECT_EQ(chosen, (Calls{"Worksheets(1).Activate", "Sheets(1).PrintOut", "Worksheets(2).Activate",
                           "Sheets(2).PrintOut", "Worksheets(3).Activate", "Sheets(3).PrintOut",
                           "Worksheets(4).Visible=false", "Worksheets(5).Visible=false"}));
  EXPECT_TRUE(fake.callsStartingWith("ExportAsFixedFormat").empty());
  EXPECT_EQ(run.calls.back(), "Close false");
}

// Positions 1, 3 and 7 are chosen in a three-sheet workbook. Position 2 is hidden through
// Sheets(2), and position 7 is skipped without any call.
TEST(WorkbookOutput, ByPositionHidesTheOthersSkipsPositionsBeyondTheSheetsAndRespectsPrintAreas) {
  const TempDir temp;
  const std::string pdf = temp / "b.pdf";
  FakeOffice fake;
  fake.addWorkbook("/d/b.xlsx", {{"A", "B", "C"}});
  OutputOptions options;
  options.sheetMode = SheetMode::ByPosition;
  options.chosenPositions = {true, false, true, false, false, false, true};
  options.fitOnePageWide = true;
  // By position FitToPagesTall is written as 0 even with this set.
  options.fitOnePage = true;  // not looked at by position
  options.paperCode = 11;
  options.orientationCode = 1;
  options.area = ExcelArea::All;  // by position print areas are always respected

  const WorkbookRun run = runWorkbook(fake, "/d/b.xlsx", pdf, options);
  const Calls setup = {
      "ActiveSheet", "ActiveSheet.PageSetup.Zoom=false", "ActiveSheet.PageSetup.FitToPagesWide=1",
      "ActiveSheet.PageSetup.FitToPagesTall=0", "ActiveSheet.PageSetup.papersize=11"};
  Calls expected = {"Workbooks.Open /d/b.xlsx CorruptLoad=0", "Sheets.Count", "Worksheets(1)",
                    "Worksheets(1).Activate", "Worksheets(1).PageSetup.Orientation=1"};
  expected.insert(expected.end(), setup.begin(), setup.end());
  for (const char* line : {"Sheets(2)", "Sheets(2).Visible=false", "Worksheets(3)",
                           "Worksheets(3).Activate", "Worksheets(3).PageSetup.Orientation=1"})
    expected.push_back(line);
  expected.insert(expected.end(), setup.begin(), setup.end());
  expected.push_back(exportLine(pdf, false));
  expected.push_back("Close false");
  EXPECT_EQ(run.calls, expected);
  EXPECT_EQ(GetPages(pdf), 2);  // only the chosen sheets are in the PDF

  // Only Check4: no page setup at all by position.
  FakeOffice other;
  other.addWorkbook("/d/b.xlsx", {{"A"}});
  options.fitOnePageWide = false;
  runWorkbook(other, "/d/b.xlsx", pdf, options);
  EXPECT_TRUE(other.callsStartingWith("ActiveSheet").empty());
}

// The sheet count read fails. Position 1 is still hidden, and position 2 is looked up though the
// workbook has one sheet. No Activate follows for it, and the workbook is still closed.
TEST(WorkbookOutput, ByPositionTriesEveryPositionWhenTheCountCannotBeRead) {
  const TempDir temp;
  FakeOffice fake;
  fake.addWorkbook("/d/b.xlsx", {{"A"}});
  fake.failOn("Sheets.Count");
  OutputOptions options;
  options.sheetMode = SheetMode::ByPosition;
  options.chosenPositions = {false, true};
  const WorkbookRun run = runWorkbook(fake, "/d/b.xlsx", temp / "b.pdf", options);
  EXPECT_EQ(fake.callsStartingWith("Sheets("), (Calls{"Sheets(1)", "Sheets(1).Visible=false"}));
  EXPECT_EQ(fake.callsStartingWith("Worksheets("), (Calls{"Worksheets(2)"}));
  EXPECT_EQ(run.calls.back(), "Close false");
}

// A workbook the office does not know records only its open call: no Close and no opened callback.
// A read-only one is output like any other.
TEST(WorkbookOutput, AWorkbookThatDoesNotOpenFailsAndAReadOnlyOneIsOutput) {
  const TempDir temp;
  FakeOffice fake;
  fake.addWorkbook("/d/locked.xls", {{"A"}, true});
  OutputOptions options;
  const WorkbookRun missing = runWorkbook(fake, "/d/missing.xls", temp / "m.pdf", options);
  EXPECT_EQ(missing.outcome, FailureCause::NotOpened);
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.calls, (Calls{"Workbooks.Open /d/missing.xls CorruptLoad=0"}));

  const WorkbookRun locked = runWorkbook(fake, "/d/locked.xls", temp / "l.pdf", options);
  EXPECT_EQ(locked.outcome, FailureCause::None);
  EXPECT_TRUE(locked.opened);
  EXPECT_EQ(locked.calls.back(), "Close false");
  EXPECT_EQ(GetPages(temp / "l.pdf"), 1);
}

}  // namespace
}  // namespace edorix::convert
