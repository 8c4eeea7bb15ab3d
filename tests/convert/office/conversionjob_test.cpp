// The conversion job end to end: the main window on the real LibreOffice, the merge
// tool twp built with the program, and a CUPS scheduler of the test's own. Each job
// converts, merges or prints real documents copied into a folder of the test; the
// PDFs are read back with poppler's pdfinfo and pdftotext.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>

#include "convert/ui/conversionjob.h"
#include "convert/ui/form3.h"
#include "platform/cups/printers.h"
#include "platform/merge.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "printopts/ui/form5.h"
#include "support/child_process.h"
#include "support/form3_view.h"
#include "support/form_fixture.h"
#include "support/office_processes.h"
#include "support/pdf_fixture.h"
#include "support/private_cups.h"
#include "support/zip_builder.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

constexpr const char* kQueue = "EdorixJobQueue";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const QString kDone = QStringLiteral("恭喜，全部打印/转换完成");
const QString kStopped = QStringLiteral("您已经成功停止了打印进程！");
const std::string kOk = "---转PDF----OK";
const std::string kFailure = "---转PDF---不成功（文件不能正常打开，可能不是严格Word格式）";

// The page count pdfinfo reports for `path`; -1 when it cannot read the file.
int pdfinfoPages(const std::string& path) {
  const ProgramRun run = runProgram({"pdfinfo", path});
  if (run.status != 0) return -1;
  const std::string& out = run.output;
  static const std::regex pages("(^|\n)Pages:\\s+([0-9]+)");
  std::smatch match;
  return std::regex_search(out, match, pages) ? std::stoi(match[2]) : -1;
}

// The names in `folder`, hidden ones included; empty when it cannot be read.
Names listing(const std::string& folder) {
  Names names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

// The texts of a list box, in order.
QStringList items(const QListWidget* list) {
  QStringList all;
  for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
  return all;
}

Names joined(Names names, const Names& more) {
  names.insert(more.begin(), more.end());
  return names;
}

// A workbook of three sheets, each holding only its own marker text in A1.
void writeThreeSheetWorkbook(const std::string& path) {
  const char* const markers[] = {"MarkerOfSheetOne", "MarkerOfSheetTwo", "MarkerOfSheetThree"};
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  std::string sheets;
  std::string sheetRels;
  std::vector<ZipMember> members;
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    sheetRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                 "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    members.push_back({"xl/worksheets/sheet" + n + ".xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                           markers[i - 1] + "</t></is></c></row></sheetData></worksheet>"});
  }
  members.push_back({"[Content_Types].xml", types + "</Types>"});
  members.push_back({"_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                     "xmlns=\"" +
                         pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                         "</Relationships>"});
  members.push_back({"xl/workbook.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                     "xmlns=\"" +
                         main + "\" xmlns:r=\"" + rel + "\"><sheets>" + sheets +
                         "</sheets></workbook>"});
  members.push_back({"xl/_rels/workbook.xml.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkg +
                         "\">" + sheetRels + "</Relationships>"});
  ASSERT_TRUE(writeZip(path, members));
}

// The main window as the program builds it: the real LibreOffice in a private
// profile, twp beside the program, the printers of a CUPS scheduler of this test
// program's own. Every folder it writes to lies in a temporary folder.
class RealJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before anything here asks CUPS: the library keeps the server it finds first.
    s_cups = new PrivateCups;
    s_cupsProblem = new std::string(s_cups->start(kQueue, kPdfDriver));
    s_profiles = new TempDir;
  }
  static void TearDownTestSuite() {
    delete s_profiles;
    delete s_cups;  // stops the scheduler and gives back the environment
    delete s_cupsProblem;
  }

  void SetUp() override {
    // Every job here runs on the printers of that scheduler, as the program would.
    if (!s_cupsProblem->empty())
      GTEST_SKIP() << "the test's own CUPS scheduler did not start: " << *s_cupsProblem;
    ASSERT_FALSE(fixturesFolder().empty()) << "EDORIX_FIXTURES names tests/fixtures";
    ASSERT_TRUE(fs::is_regular_file(fs::path(EDORIX_TWP_FOLDER) / "twp")) << EDORIX_TWP_FOLDER;
  }
  void TearDown() override {
    endWindow();
    EXPECT_TRUE(processesMentioning(s_profiles->path()).empty()) << "an office outlived the test";
  }

  // A fresh main window whose documents, PDFs and merged files go below `root`
  // (a new folder below the test's own).
  void build(const std::string& root, std::chrono::milliseconds keepIdleFor = {}) {
    endWindow();
    m_root = m_temp / root;
    fs::create_directories(docs());
    platform::office::OfficeSettings office;
    office.profileRoot = s_profiles->path();
    office.keepIdleFor = keepIdleFor;
    services = fakeServices(m_root);
    services.printers = std::make_shared<platform::CupsPrinters>();
    services.automation = platform::office::createLibreOfficeAutomation(office, services.printers);
    services.programFolder = EDORIX_TWP_FOLDER;  // the merge finds twp there
    platform::MergeOptions merge;
    merge.programFolder = services.programFolder;
    merge.processEvents = [] { QCoreApplication::processEvents(); };
    services.merge = std::make_unique<platform::TwpMergeRunner>(std::move(merge));
    form = std::make_unique<app::ui::Form1>(services);
  }
  // Ends the window, then its services (and with them the office), as the program ends.
  void endWindow() {
    form.reset();
    services = {};
  }

  std::string docs() const { return m_root + "/docs"; }
  std::string doc(const std::string& name) const { return docs() + "/" + name; }
  std::string paginorFolder() const { return m_root + "/paginor/"; }
  ScriptedDesktop& desktop() const { return fakeOf<ScriptedDesktop>(services.desktop); }
  app::ui::Form1Access inside() const { return app::ui::Form1Access(*form); }
  Form3View progress() const { return Form3View(inside().form3()); }
  const printopts::ui::OptionPanelControls& options() const { return inside().options(); }

  // Copies the fixture `relative` into the documents folder as `name`.
  void copyFixture(const std::string& relative, const std::string& name) const {
    fs::copy_file(fixture(relative), doc(name));
  }
  // Puts the documents `names` into the list, all selected.
  void addDocuments(const std::vector<std::string>& names) const {
    QListWidget* List2 = form->findChild<QListWidget*>(QStringLiteral("List2"));
    List2->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const std::string& name : names) {
      List2->addItem(QString::fromStdString(doc(name)));
      List2->item(List2->count() - 1)->setSelected(true);
    }
  }
  void runJob() const { options().Command2->click(); }

  // The offices of this test program still running after `patience` (the last one
  // ends a moment after its job lets go of it).
  static std::vector<pid_t> officesAfter(std::chrono::seconds patience) {
    std::vector<pid_t> offices;
    waitUntil(
        [&] {
          offices = processesMentioning(s_profiles->path());
          return offices.empty();
        },
        patience);
    return offices;
  }

  inline static PrivateCups* s_cups = nullptr;
  inline static std::string* s_cupsProblem = nullptr;
  inline static TempDir* s_profiles = nullptr;

  TempDir m_temp;
  std::string m_root;
  app::ui::Services services;  // before the window, which holds them
  std::unique_ptr<app::ui::Form1> form;
};

enum class Mode { BesideSource, ChosenFolder, Merge };

struct ModeCase {
  const char* what;
  Mode mode;
};

// A Word document that cannot be opened comes first; the job goes on with a Word
// document (more headings than pages), a workbook of ten sheets and a presentation,
// each of which gets a PDF whose page count the count column shows.
TEST_F(RealJobTest, EachOutputModeConvertsOneDocumentOfEachKind) {
  const ModeCase cases[] = {{"beside the source", Mode::BesideSource},
                            {"into the chosen folder", Mode::ChosenFolder},
                            {"merged", Mode::Merge}};
  const std::vector<std::string> names{"broken.docx", "text.docx", "book.xlsx", "slides.pptx"};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.what);
    writeFile(doc("broken.docx"), std::string(3000, '\x01'));
    copyFixture("docling/unit_test_headers.docx", "text.docx");
    copyFixture("poi/56278.xlsx", "book.xlsx");
    copyFixture("docling/powerpoint_sample.pptx", "slides.pptx");
    const std::string chosen = m_root + "/chosen";
    std::vector<std::string> outputs;
    if (c.mode == Mode::BesideSource) {
      ASSERT_TRUE(options().output.cadmulu->isChecked());  // the mode after start-up
      for (const char* base : {"broken", "text", "book", "slides"})
        outputs.push_back(doc(std::string(base) + ".pdf"));
    } else if (c.mode == Mode::ChosenFolder) {
      fs::create_directories(chosen);
      desktop().setNextFolder(QString::fromStdString(chosen));
      options().output.onemulu->click();
      for (const char* base : {"broken", "text", "book", "slides"})
        outputs.push_back(chosen + "/" + base + ".pdf");
    } else {
      options().output.hecheng->click();
      for (const char* tw : {"tw000", "tw001", "tw002", "tw003"})
        outputs.push_back(paginorFolder() + "autosave/" + tw + ".pdf");
    }
    desktop().messages.clear();
    addDocuments(names);
    const Names before = listing(docs());
    runJob();

    EXPECT_EQ(items(progress().List1),
              (QStringList{QString::fromStdString(doc("broken.docx") + kFailure),
                           QString::fromStdString(doc("text.docx") + kOk),
                           QString::fromStdString(doc("book.xlsx") + kOk),
                           QString::fromStdString(doc("slides.pptx"))}));
    QStringList expectedOutputs;
    for (const std::string& output : outputs) expectedOutputs << QString::fromStdString(output);
    EXPECT_EQ(items(progress().List4), expectedOutputs);
    // Each count is the page count of its PDF; the broken document has neither.
    ASSERT_EQ(progress().List3->count(), 5);
    EXPECT_FALSE(fs::exists(outputs[0]));
    EXPECT_EQ(progress().List3->item(0)->text(), QStringLiteral("0"));
    int total = 0;
    for (int row = 1; row < 4; ++row) {
      const int pages = pdfinfoPages(outputs[row]);
      EXPECT_GT(pages, 0) << outputs[row];
      EXPECT_EQ(progress().List3->item(row)->text(), QString::number(pages)) << outputs[row];
      total += pages;
    }
    EXPECT_EQ(progress().List3->item(4)->text(), QStringLiteral("总（total）:%1").arg(total));
    EXPECT_EQ(
        desktop().warnings,
        QStringList{QStringLiteral("打印/转换结束：共4个文件，其中1个没有成功。详见结果列表。")});

    // Beside the documents only their PDFs appear, in the other folders only the PDFs.
    EXPECT_EQ(listing(docs()), c.mode == Mode::BesideSource
                                   ? joined(before, {"text.pdf", "book.pdf", "slides.pdf"})
                                   : before);
    if (c.mode == Mode::ChosenFolder) {
      EXPECT_EQ(listing(chosen), (Names{"text.pdf", "book.pdf", "slides.pdf"}));
    }
    if (c.mode == Mode::Merge) {
      EXPECT_EQ(listing(paginorFolder() + "autosave"),
                (Names{"tw001.pdf", "tw002.pdf", "tw003.pdf"}));
      // The merged file of twp in the paginor folder, and its copy at the name and
      // folder of the merged-file dialog.
      std::vector<std::string> merged;
      for (const std::string& name : listing(paginorFolder()))
        if (std::regex_match(name, std::regex("Merlox--[0-9]{14}\\.pdf"))) merged.push_back(name);
      ASSERT_EQ(merged.size(), 1u) << "merged files in " << paginorFolder();
      EXPECT_EQ(pdfinfoPages(paginorFolder() + merged[0]), total);
      const printopts::ui::Form5Controls& form5 = inside().form5().controls();
      const std::string copy =
          (form5.Text2->text() + form5.Text1->text() + form5.Text3->text()).toStdString();
      EXPECT_NE(copy, paginorFolder() + merged[0]);
      EXPECT_EQ(pdfinfoPages(copy), total) << copy;
    }
    EXPECT_EQ(officesAfter(std::chrono::seconds(20)), std::vector<pid_t>{})
        << "the job's office outlived it";
  }
}

// Sheets by position: the second of three sheets is unchecked, and only the other
// two reach the PDF.
TEST_F(RealJobTest, AByPositionJobLeavesOnlyTheChosenSheets) {
  build("by position");
  writeThreeSheetWorkbook(doc("sheets.xlsx"));
  options().worksheets.partsheet->click();
  QListWidget* sheet000 = options().worksheets.sheet000;
  ASSERT_GE(sheet000->count(), 3);
  sheet000->item(1)->setCheckState(Qt::Unchecked);
  addDocuments({"sheets.xlsx"});
  runJob();

  const std::string pdf = doc("sheets.pdf");
  EXPECT_EQ(items(progress().List1), QStringList{QString::fromStdString(doc("sheets.xlsx") + kOk)});
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("MarkerOfSheetOne"), std::string::npos) << text;
  EXPECT_EQ(text.find("MarkerOfSheetTwo"), std::string::npos) << text;
  EXPECT_NE(text.find("MarkerOfSheetThree"), std::string::npos) << text;
  EXPECT_EQ(pdfinfoPages(pdf), 2);
  EXPECT_EQ(items(progress().List3), (QStringList{"2", QStringLiteral("总（total）:2")}));
  EXPECT_EQ(desktop().messages, QStringList{kDone});
  EXPECT_EQ(listing(docs()), (Names{"sheets.xlsx", "sheets.pdf"}));
  EXPECT_EQ(officesAfter(std::chrono::seconds(20)), std::vector<pid_t>{});
}

// Printing on the private queue: what the office prints arrives there as a PDF, and
// nothing is written beside the document.
TEST_F(RealJobTest, PrintModePrintsTheDocumentOnTheChosenQueue) {
  build("printing");
  copyFixture("docling/unit_test_headers.docx", "text.docx");
  options().printers.plot->click();
  options().printers.printer1->setCurrentText(QString::fromLatin1(kQueue));
  addDocuments({"text.docx"});
  const Names printedBefore = listing(s_cups->pdfFolder());
  runJob();

  EXPECT_EQ(items(progress().List1),
            QStringList{QString::fromStdString(doc("text.docx") + "---打印----OK")});
  EXPECT_EQ(progress().List3->count(), 0);
  EXPECT_EQ(desktop().messages, QStringList{kDone});
  EXPECT_EQ(platform::defaultPrinter(), kQueue);
  // The queue's backend writes each job as job-<id>.pdf once it is complete.
  std::string printed;
  waitUntil(
      [&] {
        for (const std::string& name : listing(s_cups->pdfFolder()))
          if (!printedBefore.count(name) && name.ends_with(".pdf"))
            printed = s_cups->pdfFolder() + "/" + name;
        return !printed.empty();
      },
      std::chrono::seconds(60), std::chrono::milliseconds(200));
  ASSERT_FALSE(printed.empty()) << "nothing was printed; the scheduler's log:\n"
                                << readFile(s_cups->errorLog());
  EXPECT_EQ(pdfinfoPages(printed), 2);  // the document's two pages
  EXPECT_EQ(listing(docs()), Names{"text.docx"});
  EXPECT_EQ(officesAfter(std::chrono::seconds(20)), std::vector<pid_t>{});
}

struct EndCase {
  const char* what;
  bool closeWindow;  // the main window closes; otherwise the stop button is clicked
};

// The job ends at the second of two documents, by the stop question (answered Yes)
// or because the main window closes: the first document's PDF stays, no office does.
TEST_F(RealJobTest, NoOfficeStaysAfterAJobStoppedOrEndedWithTheWindow) {
  const EndCase cases[] = {{"stopped", false}, {"window closed", true}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.what);
    copyFixture("docling/unit_test_headers.docx", "first.docx");
    copyFixture("docling/unit_test_headers.docx", "second.docx");
    addDocuments({"first.docx", "second.docx"});
    bool officeDuringJob = false;
    QObject::connect(&inside().conversionJob(), &convert::ui::ConversionJob::documentReached,
                     form.get(), [&](int position) {
                       if (position != 1) return;
                       officeDuringJob = !processesMentioning(s_profiles->path()).empty();
                       if (c.closeWindow)
                         form->close();
                       else
                         progress().Command2->click();
                     });
    runJob();

    EXPECT_TRUE(officeDuringJob);
    EXPECT_EQ(desktop().questions.size(), c.closeWindow ? 0 : 1);
    EXPECT_EQ(desktop().messages, c.closeWindow ? QStringList{} : QStringList{kStopped});
    EXPECT_EQ(items(progress().List4), QStringList{QString::fromStdString(doc("first.pdf"))});
    EXPECT_EQ(listing(docs()), (Names{"first.docx", "second.docx", "first.pdf"}));
    EXPECT_EQ(officesAfter(std::chrono::seconds(20)), std::vector<pid_t>{})
        << "the job's office outlived it";
  }
}

struct SwapCase {
  const char* what;
  bool deleted;  // the real autosave folder is deleted, else moved aside
};

// Another process of the user puts a link to a folder of its own at the autosave folder
// between the two documents of a merge: nothing is written or read through the link. With
// the real folder moved aside the job goes on in it and the merged file holds both
// documents; with the real folder deleted the second PDF cannot be written, the merge finds
// nothing, and the job says both.
TEST_F(RealJobTest, ALinkSwappedInAtTheAutosaveFolderDuringAMergeIsNeverFollowed) {
  const SwapCase cases[] = {{"moved aside", false}, {"deleted", true}};
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.what);
    copyFixture("docling/unit_test_headers.docx", "first.docx");
    copyFixture("docling/unit_test_headers.docx", "second.docx");
    const std::string victim = m_root + "/victim";
    fs::create_directories(victim);
    writeFile(victim + "/tw001.pdf", "the victim's own file");
    const std::vector<std::string> before = treeSnapshot(victim);
    options().output.hecheng->click();
    const printopts::ui::Form5Controls& form5 = inside().form5().controls();
    fs::create_directories(m_root + "/out");
    form5.Text2->setText(QString::fromStdString(m_root + "/out/"));
    form5.Text1->setText(QStringLiteral("merged"));
    addDocuments({"first.docx", "second.docx"});
    const std::string autosave = paginorFolder() + "autosave";
    const std::string moved = m_root + "/moved";
    QObject::connect(&inside().conversionJob(), &convert::ui::ConversionJob::documentReached,
                     form.get(), [&](int position) {
                       if (position != 1) return;
                       if (c.deleted)
                         fs::remove_all(autosave);
                       else
                         fs::rename(autosave, moved);
                       fs::create_directory_symlink(victim, autosave);
                     });
    runJob();

    EXPECT_EQ(treeSnapshot(victim), before);
    const QString merged = QString::fromStdString(m_root + "/out/merged.pdf");
    const QString first = QString::fromStdString(doc("first.docx") + kOk);
    if (c.deleted) {
      EXPECT_EQ(
          items(progress().List1),
          (QStringList{first,
                       QString::fromStdString(doc("second.docx")) +
                           QStringLiteral("---转PDF---不成功（PDF文件不能写入：目录不存在）"),
                       merged + QStringLiteral("---合并PDF---不成功（没有可合并的PDF文件）")}));
      EXPECT_EQ(progress().List3->item(1)->text(), QStringLiteral("0"));
      EXPECT_FALSE(fs::exists(merged.toStdString()));
      EXPECT_EQ(desktop().warnings,
                QStringList{QStringLiteral("打印/转换结束：共2个文件，其中1个没有成功，"
                                           "PDF合并没有成功。详见结果列表。")});
    } else {
      EXPECT_EQ(items(progress().List1),
                (QStringList{first, QString::fromStdString(doc("second.docx") + kOk)}));
      EXPECT_EQ(listing(moved), (Names{"tw000.pdf", "tw001.pdf"}));
      const int pages = pdfinfoPages(moved + "/tw000.pdf");
      EXPECT_GT(pages, 0);
      EXPECT_EQ(pdfinfoPages(merged.toStdString()), 2 * pages);
      EXPECT_EQ(desktop().messages, QStringList{kDone});
    }
  }
}

// A small file system of the test's own at `folder`, unmounted when it goes; mounting
// needs root (or the right to mount), so a test without it skips.
class TestMount {
 public:
  TestMount(const std::string& folder, const std::string& size) : m_folder(folder) {
    fs::create_directories(folder);
    m_problem = runProgram({"mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}).errors;
    m_mounted = fs::exists(folder) && runProgram({"mountpoint", "-q", folder}).status == 0;
  }
  ~TestMount() {
    if (m_mounted) runProgram({"umount", m_folder});
  }
  bool mounted() const { return m_mounted; }
  const std::string& problem() const { return m_problem; }
  // Makes the file system read-only.
  bool readOnly() const { return runProgram({"mount", "-o", "remount,ro", m_folder}).status == 0; }

 private:
  std::string m_folder;
  std::string m_problem;
  bool m_mounted = false;
};

std::string fileBytes(const std::string& path) { return readFile(path); }

// What the job says is what happened on disk: a PDF that could not be written is not
// OK, a read-only workbook that was converted is, and an old PDF beside a document that
// fails stays exactly as it was and counts nothing.
TEST_F(RealJobTest, TheJobReportsWhatReallyHappenedOnDisk) {
  build("truth");
  copyFixture("poi/56278.xlsx", "readonly.xlsx");
  fs::permissions(doc("readonly.xlsx"), fs::perms(0444));
  writeFile(doc("damaged.docx"), std::string(3000, '\x01'));
  const std::string oldPdf = "%PDF-1.4\n/Type /Pages /Count 77\n%%EOF\n";
  writeFile(doc("damaged.pdf"), oldPdf);
  addDocuments({"readonly.xlsx", "damaged.docx"});
  runJob();

  EXPECT_EQ(items(progress().List1),
            (QStringList{QString::fromStdString(doc("readonly.xlsx") + kOk),
                         QString::fromStdString(doc("damaged.docx") + kFailure)}));
  const int pages = pdfinfoPages(doc("readonly.pdf"));
  EXPECT_GT(pages, 0);
  EXPECT_EQ(items(progress().List3), (QStringList{QString::number(pages), "0",
                                                  QStringLiteral("总（total）:%1").arg(pages)}));
  EXPECT_EQ(fileBytes(doc("damaged.pdf")), oldPdf);
  EXPECT_EQ(
      desktop().warnings,
      QStringList{QStringLiteral("打印/转换结束：共2个文件，其中1个没有成功。详见结果列表。")});
}

TEST_F(RealJobTest, AFolderThatCannotBeWrittenFailsThePdfAndAFullDiskKeepsTheOldMergedFile) {
  build("no room");
  const TestMount readOnly(m_root + "/readonly", "1m");
  if (!readOnly.mounted())
    GTEST_SKIP() << "cannot mount a file system here: " << readOnly.problem();
  ASSERT_TRUE(readOnly.readOnly());
  copyFixture("poi/56278.xlsx", "book.xlsx");
  desktop().setNextFolder(QString::fromStdString(m_root + "/readonly"));
  options().output.onemulu->click();
  desktop().messages.clear();
  addDocuments({"book.xlsx"});
  runJob();
  EXPECT_EQ(items(progress().List1),
            QStringList{QString::fromStdString(doc("book.xlsx")) +
                        QStringLiteral("---转PDF---不成功（PDF文件不能写入：目录不可写）")});
  EXPECT_EQ(items(progress().List3), (QStringList{"0", QStringLiteral("总（total）:0")}));
  EXPECT_EQ(desktop().warnings.size(), 1);

  // The merged file's copy goes to a file system too small for it: the earlier copy stays.
  build("no room for the copy");
  const TestMount tiny(m_root + "/tiny", "16k");
  ASSERT_TRUE(tiny.mounted()) << tiny.problem();
  const std::string earlier(6000, 'e');
  writeFile(m_root + "/tiny/merged.pdf", earlier);
  copyFixture("docling/unit_test_headers.docx", "text.docx");
  copyFixture("poi/56278.xlsx", "book.xlsx");
  options().output.hecheng->click();
  const printopts::ui::Form5Controls& form5 = inside().form5().controls();
  form5.Text2->setText(QString::fromStdString(m_root + "/tiny/"));
  form5.Text1->setText(QStringLiteral("merged"));
  addDocuments({"text.docx", "book.xlsx"});
  runJob();
  const QStringList lines = items(progress().List1);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], QString::fromStdString(m_root + "/tiny/merged.pdf") +
                          QStringLiteral("---合并PDF---不成功（PDF文件不能写入：磁盘已满）"));
  EXPECT_EQ(fileBytes(m_root + "/tiny/merged.pdf"), earlier);
  EXPECT_EQ(listing(m_root + "/tiny"), Names{"merged.pdf"});
  EXPECT_EQ(desktop().warnings,
            QStringList{QStringLiteral("打印/转换结束：PDF合并没有成功。详见结果列表。")});
}

// With no printer at all nothing is printed and every document says so.
TEST_F(RealJobTest, PrintingWithNoPrinterFailsEveryDocument) {
  if (!s_cupsProblem->empty()) GTEST_SKIP() << *s_cupsProblem;
  ASSERT_EQ(s_cups->removeQueue(kQueue), "");
  build("no printer");
  copyFixture("docling/unit_test_headers.docx", "text.docx");
  options().printers.plot->click();
  options().printers.printer1->setCurrentText(QString::fromLatin1(kQueue));
  addDocuments({"text.docx"});
  const Names printedBefore = listing(s_cups->pdfFolder());
  runJob();
  const std::string restored = s_cups->addQueue(kQueue, kPdfDriver);

  EXPECT_EQ(items(progress().List1), QStringList{QString::fromStdString(doc("text.docx")) +
                                                 QStringLiteral("---打印---不成功（没有打印机）")});
  EXPECT_EQ(desktop().warnings.size(), 1);
  EXPECT_EQ(listing(s_cups->pdfFolder()), printedBefore);
  EXPECT_EQ(restored, "");
}

// A repeat job finds the office of the first one kept warm, converts on it, and the
// office still ends with the window.
TEST_F(RealJobTest, ARepeatJobConvertsOnTheOfficeKeptWarm) {
  build("kept warm", std::chrono::minutes(3));
  copyFixture("docling/unit_test_headers.docx", "first.docx");
  copyFixture("poi/56278.xlsx", "second.xlsx");
  addDocuments({"first.docx"});
  runJob();
  ASSERT_EQ(items(progress().List1), QStringList{QString::fromStdString(doc("first.docx") + kOk)});
  const std::vector<pid_t> kept = processesMentioning(s_profiles->path());
  ASSERT_FALSE(kept.empty()) << "no office was kept after the job";

  addDocuments({"second.xlsx"});
  QListWidget* List2 = form->findChild<QListWidget*>(QStringLiteral("List2"));
  for (int row = 0; row < List2->count(); ++row)
    List2->item(row)->setSelected(List2->item(row)->text().endsWith(QStringLiteral("xlsx")));
  runJob();
  EXPECT_EQ(items(progress().List1), QStringList{QString::fromStdString(doc("second.xlsx") + kOk)});
  EXPECT_GT(pdfinfoPages(doc("second.pdf")), 0);
  EXPECT_EQ(processesMentioning(s_profiles->path()), kept);  // the same office served it
  EXPECT_EQ(desktop().messages.back(), kDone);
  endWindow();
  EXPECT_EQ(officesAfter(std::chrono::seconds(20)), std::vector<pid_t>{});
}

}  // namespace
}  // namespace edorix::test
