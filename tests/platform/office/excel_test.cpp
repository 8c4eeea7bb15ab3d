// The Excel automation object on the real office, with real workbooks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "office_fixture.h"
#include "platform/office/libreoffice/profile.h"
#include "support/child_process.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

// Declared so that posix_spawn can hand the other office this process's own environment.
extern char** environ;

namespace edorix::platform::office {
namespace {

using edorix::test::TempDir;
namespace fs = std::filesystem;

// Another office, not of Edorix, with a document open as a user would have it: headless,
// on a profile of its own, with the lock file beside the document that every office puts
// there. Ended (its whole process group) with the object.
class OtherOffice {
 public:
  OtherOffice(const std::string& profile, const std::string& document)
      : m_profileUrl(fileUrl(profile)) {
    const std::string program = OfficeSettings::defaultProgramFolder() + "/soffice";
    const std::string env = "-env:UserInstallation=" + m_profileUrl;
    // The array ends in nullptr as posix_spawn requires, and the document is the last argument, so
    // the office opens it on start.
    const char* argv[] = {program.c_str(), "--headless",     "--invisible", "--norestore",
                          env.c_str(),     document.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error of the office go to /dev/null, which keeps its messages
    // out of the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Setting the group to 0 makes the child the leader of a new process group whose id is its own
    // pid; that is what lets end() reach it and the processes it starts in that group with
    // killpg(m_pid).
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // On a failed spawn m_pid stays 0, so the wait for the lock is skipped, locked() reports false
    // and end() does nothing.
    if (posix_spawn(&m_pid, argv[0], &actions, &attributes, const_cast<char**>(argv), environ) != 0)
      m_pid = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // For "/docs/shared book.xlsx" this gives "/docs/.~lock.shared book.xlsx#", the same name the
    // read-only test checks for after the kill.
    const std::string lock = fs::path(document).parent_path() /
                             (".~lock." + fs::path(document).filename().string() + "#");
    if (m_pid) edorix::test::waitUntil([&] { return fs::exists(lock); }, std::chrono::seconds(60));
    // Checked again rather than taken from waitUntil, whose result is not used: after a 60 s
    // timeout the file may still be missing, and the test then stops with a message.
    m_locked = fs::exists(lock);
  }
  // Safe to reach after an explicit end(), since end() clears m_pid and returns early on 0.
  ~OtherOffice() { end(); }
  // Kills the office, as a crash would end it: its lock file stays (its socket files the
  // test removes).
  void end() {
    if (m_pid == 0) return;
    // The sockets are gathered before the kill, because afterwards no process is left on the
    // profile to ask which sockets it listens on.
    std::vector<std::string> sockets;
    for (const pid_t office : edorix::test::processesMentioning(m_profileUrl)) {
      for (const auto& socket : edorix::test::listeningSockets(office)) sockets.push_back(socket);
    }
    // SIGKILL gives the office no chance to tidy up, which is why its lock file stays beside the
    // document.
    killpg(m_pid, SIGKILL);
    // Reaps the spawned child, the only one of these processes that is this process's own child.
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
    // The office itself is not this process's child: it has gone once no process runs on
    // its profile any more.
    edorix::test::waitUntil([&] { return edorix::test::processesMentioning(m_profileUrl).empty(); },
                            std::chrono::seconds(30), std::chrono::milliseconds(10));
    // Removed only once no process uses the profile any more, so no running office still holds
    // them.
    for (const auto& socket : sockets) fs::remove(socket);
  }
  bool locked() const { return m_locked; }

 private:
  // The profile as a URL; it serves both as the office's UserInstallation and as the text the
  // processes are looked up by.
  std::string m_profileUrl;
  pid_t m_pid = 0;
  bool m_locked = false;
};

// Each test gets a fresh Excel application from SetUp and loses it again in TearDown.
class ExcelTest : public OfficeFixture {
 protected:
  void SetUp() override {
    OfficeFixture::SetUp();
    auto excel = factory().createExcel("Excel.Application");
    // Under gtest a fatal failure in SetUp skips the test body, so no test runs without an
    // application.
    ASSERT_TRUE(excel.ok()) << excel.call.message;
    m_excel = std::move(excel.value);
  }

  void TearDown() override {
    // The application is released before the base fixture's own teardown runs.
    m_excel.reset();
    OfficeFixture::TearDown();
  }

  // Returns null when the open fails; the failure is recorded without stopping, so callers follow
  // with ASSERT_TRUE(book).
  std::unique_ptr<ExcelWorkbook> open(const std::string& path) {
    auto book = m_excel->workbooks().open(path, WorkbookOpenArgs{0, std::nullopt});
    EXPECT_TRUE(book.ok()) << book.call.message;
    return std::move(book.value);
  }

  // The names of the items of `Sheets` or `Worksheets`, in order.
  static std::vector<std::string> names(ExcelSheets& sheets) {
    std::vector<std::string> found;
    // A failed call shows as an entry of its own, so that the comparison shows it.
    const auto count = sheets.count();
    // A failed count yields a list of one entry, which then differs from any expected list of
    // names.
    if (!count.ok()) return {"count failed: " + count.call.message};
    // Items are numbered from 1 up to and including the count; the tests check that 0 and count +
    // 1 are rejected.
    for (int i = 1; i <= count.value; ++i) {
      const auto sheet = sheets.item(i);
      // A failed item passes its call result into an empty Result<std::string>, so both kinds of
      // failure go through the same check below.
      const auto name = sheet.ok() ? sheet.value->name() : Result<std::string>{sheet.call, {}};
      found.push_back(name.ok() ? name.value : "item failed: " + name.call.message);
    }
    return found;
  }

  // Exports the workbook to <out>/<name> and returns the pages of the PDF.
  std::vector<edorix::test::PdfPage> exportPages(ExcelWorkbook& book, const std::string& name,
                                                 bool ignorePrintAreas = false) {
    ExportAsFixedFormatArgs args;
    args.fileName = m_out / name;
    args.ignorePrintAreas = ignorePrintAreas;
    const CallResult exported = book.exportAsFixedFormat(args);
    EXPECT_TRUE(exported.ok()) << exported.message;
    // The PDF is read even when the export failed, so the caller's size checks fail as well.
    return edorix::test::readPdfPages(args.fileName);
  }

  std::unique_ptr<ExcelApplication> m_excel;
};

TEST_F(ExcelTest, ListsTheSheetNamesOfARealWorkbookInOrder) {
  auto book = open(fixture("PhpSpreadsheet/issue.3613.xlsx"));
  ASSERT_TRUE(book);
  const auto all = names(book->sheets());
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0], "1月");
  EXPECT_EQ(all[11], "12月");
  ASSERT_OK_VALUE(worksheets, book->worksheets().count());
  EXPECT_EQ(worksheets, 13);
  // Positions both above and below the range 1..13 are rejected as invalid arguments rather than
  // wrapping around.
  EXPECT_EQ(book->sheets().item(14).call.status, CallStatus::InvalidArgument);
  EXPECT_EQ(book->sheets().item(0).call.status, CallStatus::InvalidArgument);
  ASSERT_OK_VALUE(readOnly, book->readOnly());
  EXPECT_FALSE(readOnly);
  EXPECT_TRUE(book->close(false).ok());
  EXPECT_TRUE(m_excel->quit().ok());
}

// `Sheets` holds every sheet, `Worksheets` only the worksheets, each in workbook order,
// and an item of either reaches the sheet it names.
TEST_F(ExcelTest, WorksheetsHoldOnlyTheWorksheetsAndSheetsEverySheet) {
  struct Case {
    const char* file;
    std::vector<std::string> sheets;
    std::vector<std::string> worksheets;
  };
  // Chart, macro and dialog sheets appear in Sheets but not in Worksheets, and the order of Sheets
  // keeps the chart sheet's position in the file.
  const Case cases[] = {
      {"exceljs/chart-sheet.xlsx", {"Chart1", "Sheet1"}, {"Sheet1"}},
      {"sheetjs-test_files/BlankSheetTypes.xlsm",
       {"Sheet1", "Chart1", "Macro1", "Dialog1"},
       {"Sheet1"}},
      {"tika/testEXCEL-charts.xls", {"charttabyodawg", "Sheet1", "Sheet2"}, {"Sheet1", "Sheet2"}},
  };
  for (const Case& c : cases) {
    auto book = open(fixture(c.file));
    ASSERT_TRUE(book) << c.file;
    EXPECT_EQ(names(book->sheets()), c.sheets) << c.file;
    EXPECT_EQ(names(book->worksheets()), c.worksheets) << c.file;
    const int count = static_cast<int>(c.worksheets.size());
    // count + 1 is the first position past the end: for chart-sheet.xlsx that is item(2) of a
    // one-entry Worksheets.
    EXPECT_EQ(book->worksheets().item(count + 1).call.status, CallStatus::InvalidArgument);
    ASSERT_OK_VALUE(last, book->worksheets().item(count));
    // Activating the last worksheet and reading activeSheet back shows that the item reached the
    // sheet it names, even where Sheets orders the file's sheets differently.
    ASSERT_TRUE(last->activate().ok());
    ASSERT_OK_VALUE(active, book->activeSheet());
    ASSERT_OK_VALUE(name, active->name());
    EXPECT_EQ(name, c.worksheets.back()) << c.file;
    EXPECT_TRUE(book->close(false).ok());
  }
}

TEST_F(ExcelTest, ActivateChoosesTheActiveSheet) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  ASSERT_OK_VALUE(third, book->worksheets().item(3));
  ASSERT_TRUE(third->activate().ok());
  ASSERT_OK_VALUE(active, book->activeSheet());
  ASSERT_OK_VALUE(name, active->name());
  EXPECT_EQ(name, "Fixed-Rate Advances");
}

TEST_F(ExcelTest, HiddenSheetsAreLeftOutOfThePdf) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  const auto all = exportPages(*book, "all.pdf");
  const std::string allText = edorix::test::pdfText(m_out / "all.pdf");
  // The full export must hold the third sheet's text, or its absence after hiding would prove
  // nothing.
  ASSERT_NE(allText.find("Fixed-Rate Advances"), std::string::npos);
  // Hides positions 2 to 10, so item 1 is the only visible sheet; the last check relies on that.
  for (int position = 2; position <= 10; ++position) {
    ASSERT_OK_VALUE(sheet, book->worksheets().item(position));
    ASSERT_TRUE(sheet->setVisible(false).ok());
  }
  const auto first = exportPages(*book, "first.pdf");
  EXPECT_GT(all.size(), first.size());
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(edorix::test::pdfText(m_out / "first.pdf").find("Fixed-Rate Advances"),
            std::string::npos);
  // As in Excel, the last visible sheet stays visible.
  ASSERT_OK_VALUE(lastVisible, book->worksheets().item(1));
  EXPECT_FALSE(lastVisible->setVisible(false).ok());
}

TEST_F(ExcelTest, FitToOnePageAndPaperSizeShapeThePdfPages) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  const auto plain = exportPages(*book, "plain.pdf");
  ASSERT_OK_VALUE(sheets, book->sheets().count());
  // More pages than sheets shows that at least one sheet needs shrinking, so one page per sheet
  // afterwards comes from the fit settings.
  ASSERT_GT(static_cast<int>(plain.size()), sheets);  // some sheet spans several pages
  for (int position = 1; position <= sheets; ++position) {
    ASSERT_OK_VALUE(sheet, book->worksheets().item(position));
    ASSERT_TRUE(sheet->activate().ok());
    ASSERT_OK_VALUE(active, book->activeSheet());
    auto setup = active->pageSetup();
    ASSERT_TRUE(setup->setZoom(false).ok());
    ASSERT_TRUE(setup->setFitToPagesWide(1).ok());
    ASSERT_TRUE(setup->setFitToPagesTall(1).ok());
    ASSERT_TRUE(setup->setPaperSize(8).ok());  // A3
  }
  const auto fitted = exportPages(*book, "fitted.pdf");
  // Each sheet, squeezed to one page wide and one tall, gives exactly one page.
  ASSERT_EQ(static_cast<int>(fitted.size()), sheets);
  for (const auto& page : fitted) {  // A3 portrait: 297 × 420 mm
    // PDF sizes are in points: 297 mm × 72 / 25.4 = 841.9 and 420 mm gives 1190.6, each within 2
    // points.
    EXPECT_NEAR(page.width, 841.9, 2);
    EXPECT_NEAR(page.height, 1190.6, 2);
  }
}

TEST_F(ExcelTest, LandscapeOrientationTurnsThePage) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  ASSERT_OK_VALUE(sheet, book->worksheets().item(1));
  // Orientation 3 and paper size 12345 fail as invalid arguments before any valid value is set.
  EXPECT_EQ(sheet->pageSetup()->setOrientation(3).status, CallStatus::InvalidArgument);
  EXPECT_EQ(sheet->pageSetup()->setPaperSize(12345).status, CallStatus::InvalidArgument);
  ASSERT_TRUE(sheet->pageSetup()->setOrientation(2).ok());
  ASSERT_TRUE(sheet->pageSetup()->setPaperSize(9).ok());  // A4 stays landscape
  // Hiding the other sheets makes page 0 of the export belong to the sheet that was turned.
  for (int position = 2; position <= 10; ++position) {
    ASSERT_OK_VALUE(hidden, book->worksheets().item(position));
    ASSERT_TRUE(hidden->setVisible(false).ok());
  }
  const auto pages = exportPages(*book, "landscape.pdf");
  ASSERT_FALSE(pages.empty());
  // Landscape A4 swaps the sides: 297 mm is 841.9 points wide, 210 mm is 595.3 points high.
  EXPECT_NEAR(pages[0].width, 841.9, 2);
  EXPECT_NEAR(pages[0].height, 595.3, 2);
}

// A workbook of one sheet with 300 numbered rows, of which the print area holds two.
void writeWorkbookWithPrintArea(const std::string& path) {
  std::string rows;
  // Row n holds the number n in cell An; for n = 7 this appends <row r="7"><c
  // r="A7"><v>7</v></c></row>.
  for (int row = 1; row <= 300; ++row) {
    const std::string r = std::to_string(row);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c></row>";
  }
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // The smallest package this test uses: content types, package relations, a workbook whose print
  // area for sheet 0 is Data!$A$1:$A$2, its relations, and the one sheet.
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
  // The same open workbook is exported twice, first within the print area and then without it.
  const auto withoutAreas = exportPages(*book, "whole.pdf", true);
  // Two rows fit on one page; all 300 rows need more than three.
  EXPECT_EQ(withAreas.size(), 1u);
  EXPECT_GT(withoutAreas.size(), 3u);
}

TEST_F(ExcelTest, LeavesTheUsersFileUntouchedAndNoLockFileBesideIt) {
  TempDir docs;
  const std::string path = docs / "my book.xlsx";
  // A copy whose name holds a space, so the fixture itself stays as it is and the lock-file name
  // is tested with a blank.
  std::filesystem::copy_file(fixture("poi/56278.xlsx"), path);
  // The file's bytes before opening, compared after close(false) to show that neither the hidden
  // sheet nor the orientation was written back.
  const std::string before = edorix::test::readFile(path);
  auto book = open(path);
  ASSERT_TRUE(book);
  ASSERT_OK_VALUE(second, book->worksheets().item(2));
  ASSERT_TRUE(second->setVisible(false).ok());
  ASSERT_OK_VALUE(first, book->worksheets().item(1));
  ASSERT_TRUE(first->pageSetup()->setOrientation(2).ok());
  exportPages(*book, "out.pdf");
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(docs.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  };
  // Only the workbook itself is in the folder while it is open: no lock file beside it.
  EXPECT_EQ(listing(), std::vector<std::string>{"my book.xlsx"});  // while it is open
  ASSERT_TRUE(book->close(false).ok());
  // A closed workbook fails with Failed, whereas after quit the status is OfficeGone.
  EXPECT_EQ(book->sheets().count().call.status, CallStatus::Failed);  // closed workbook
  EXPECT_EQ(listing(), std::vector<std::string>{"my book.xlsx"});
  EXPECT_EQ(edorix::test::readFile(path), before);
  // Nor does the office leave its lock or temporary files beside the PDF.
  std::vector<std::string> outputs;
  // The PDF's folder must hold only the export, with no lock or temporary file of the office.
  for (const auto& entry : std::filesystem::directory_iterator(m_out.path())) {
    outputs.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(outputs, std::vector<std::string>{"out.pdf"});
}

// Read-only as the office means it: by the file's permissions, root included, and while
// another running office has the workbook open; a lock left by an office that has gone
// no longer counts.
TEST_F(ExcelTest, ReadOnlyFollowsThePermissionsAndAnotherRunningOffice) {
  TempDir docs;
  const std::string path = docs / "shared book.xlsx";
  fs::copy_file(fixture("poi/56278.xlsx"), path);
  // Each call opens the workbook afresh; an open that fails becomes an OpenFailed result, so the
  // ASSERT that follows reports it instead of dereferencing null.
  const auto readOnly = [&] {
    auto book = open(path);
    return book ? book->readOnly()
                : Result<bool>{CallResult::failure(CallStatus::OpenFailed, "not opened"), false};
  };
  // 0444 leaves no write bit for anyone, and the workbook must open read-only even when the test
  // runs as root.
  fs::permissions(path, fs::perms(0444));
  ASSERT_OK_VALUE(withoutWriteBits, readOnly());
  EXPECT_TRUE(withoutWriteBits);
  fs::permissions(path, fs::perms(0644));
  ASSERT_OK_VALUE(writable, readOnly());
  EXPECT_FALSE(writable);

  // The other office's profile lies below profiles() but apart from the fixture's own, so the two
  // offices do not share one.
  OtherOffice other(profiles() + "/other office", path);
  ASSERT_TRUE(other.locked()) << "the other office did not open the workbook";
  ASSERT_OK_VALUE(held, readOnly());
  EXPECT_TRUE(held);
  other.end();
  // The kill leaves the lock file in place; the following open must still see the workbook as
  // writable, because no office holds it any more.
  ASSERT_TRUE(fs::exists(docs / ".~lock.shared book.xlsx#"));
  ASSERT_OK_VALUE(stale, readOnly());
  EXPECT_FALSE(stale);
}

TEST_F(ExcelTest, DocumentsThatCannotOpenFailCleanly) {
  TempDir docs;
  edorix::test::writeFile(docs / "garbage.xlsx", "this is no workbook at all\n");
  edorix::test::writeFile(docs / "empty.xlsx", "");
  std::filesystem::copy_file(fixture("docling/unit_test_headers.docx"), docs / "word.xlsx");
  // A missing file, a folder, text that is no zip, a file of zero bytes, an encrypted workbook and
  // a Word document named .xlsx.
  const std::vector<std::string> paths{docs / "missing.xlsx",
                                       docs.path(),
                                       docs / "garbage.xlsx",
                                       docs / "empty.xlsx",
                                       fixture("excelize/encryptAES.xlsx"),
                                       docs / "word.xlsx"};
  for (const auto& path : paths) {
    // Opened through workbooks() directly, since open() would add an expected failure for each
    // path.
    const auto book = m_excel->workbooks().open(path);
    EXPECT_EQ(book.call.status, CallStatus::OpenFailed) << path << ": " << book.call.message;
  }
  // The office is still there for the next workbook.
  EXPECT_TRUE(open(fixture("poi/56278.xlsx")));
}

TEST_F(ExcelTest, QuitEndsTheOfficeAndLaterCallsFail) {
  auto book = open(fixture("poi/56278.xlsx"));
  ASSERT_TRUE(book);
  const auto offices = edorix::test::processesMentioning(profiles());
  // Exactly one office process runs for the fixture's profiles, and it listens on two sockets.
  ASSERT_EQ(offices.size(), 1u);
  const auto sockets = edorix::test::listeningSockets(offices[0]);
  ASSERT_EQ(sockets.size(), 2u);
  ASSERT_TRUE(m_excel->quit().ok());
  EXPECT_TRUE(edorix::test::processesMentioning(profiles()).empty());
  // Quit removes the office's socket files as well as its processes.
  for (const auto& socket : sockets) EXPECT_FALSE(fs::exists(socket)) << socket;
  EXPECT_EQ(book->sheets().count().call.status, CallStatus::OfficeGone);
  // After quit both the workbook already held and any new open report OfficeGone.
  EXPECT_EQ(m_excel->workbooks().open(fixture("poi/56278.xlsx")).call.status,
            CallStatus::OfficeGone);
}

}  // namespace
}  // namespace edorix::platform::office
