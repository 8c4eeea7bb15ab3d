// The conversion job in the main window, on the recording office and merge: the
// start checks, the walk with its result lines, counts and output paths, the stop
// question, merging, printing, and what "查看结果" opens.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "convert/ui/conversionjob.h"
#include "convert/ui/form3.h"
#include "job_fixture.h"
#include "platform/ui/twips.h"
#include "printopts/ui/form5.h"
#include "support/pdf_fixture.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// The closing messages of a job. kDone ends a job that ran to its end. kStopped ends one that a
// yes to the stop question, or a stop during the last document, cut short. The tests compare the
// last entry of desktop().messages against them.
const QString kDone = QStringLiteral("恭喜，全部打印/转换完成");
const QString kStopped = QStringLiteral("您已经成功停止了打印进程！");
const QString kFailure =
    QStringLiteral("---转PDF---不成功（文件不能正常打开，可能不是严格Excel格式）");

// One start check. setUp puts the freshly built main window into the state that should trip the
// check, and message is the only message the job may show. form3Shown and mainMinimised are the
// window states expected once the job has given up.
struct CheckCase {
  const char* what;
  std::function<void()> setUp;
  QString message;
  bool form3Shown;
  bool mainMinimised;
};

// Every case is rebuilt with build({}), so the window, lists and recording office of one case
// never leak into the next. A start check must end the job before any office call is made and
// before any output path is listed.
TEST_F(JobTest, EachStartCheckEndsTheJobWithItsMessage) {
  const CheckCase cases[] = {
      {"the notes tab with a workbook in the list",
       [this] {
         addDocuments({"a.xlsx"});
         options().worksheets.sstab1->setCurrentIndex(2);
       },
       QStringLiteral("请选择excel的打印标签（1-按表顺序打印 或 2- 按表名打印）"), false, false},
      {"the by-name tab without chosen names",
       [this] {
         addDocuments({"a.XLS"});
         options().worksheets.sstab1->setCurrentIndex(1);
       },
       QStringLiteral("请选择要打印的工作表！ 或  选择  按表顺序打印！"), false, false},
      {"PDFs for the chosen folder without a folder",
       [this] {
         addDocuments({"a.docx"});
         // The fake chooser returns no folder, so output mode is "chosen folder" with none set.
         // Clearing the messages keeps only what the job itself reports.
         options().output.onemulu->click();  // the chooser is cancelled
         desktop().messages.clear();
       },
       QStringLiteral("请选择PDF文件存放目录"), false, false},
      {"the same in English",
       [this] {
         click("eng");
         addDocuments({"a.docx"});
         options().output.onemulu->click();
         desktop().messages.clear();
       },
       QStringLiteral("Please select folder to save PDF files"), false, false},
      {"sheets by name with none chosen",
       [this] {
         addDocuments({"a.docx"});
         // This check minimises the main window but does not show Form3, unlike the no-selection
         // check below.
         options().worksheets.Check1->setChecked(true);
       },
       QStringLiteral("没有选择要打印的工作表，请选择"), false, true},
      {"no document selected",
       [this] {
         // The second argument false adds the documents to the list without selecting them.
         addDocuments({"a.docx", "b.xlsx"}, false);
       },
       QStringLiteral("请选择要打印的文件"), true, true},
      {"no document selected, in English",
       [this] {
         click("eng");
         addDocuments({"a.docx"}, false);
       },
       QStringLiteral("Please select files"), true, true},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    build({});
    c.setUp();
    // Counted after setUp, so calls made while preparing the case are not mistaken for the job
    // starting an office.
    const std::size_t callsBefore = office().calls().size();
    runJob();
    EXPECT_EQ(desktop().messages, QStringList{c.message});
    EXPECT_EQ(inside().form3().isVisible(), c.form3Shown);
    EXPECT_EQ(form->isMinimized(), c.mainMinimised);
    EXPECT_EQ(office().calls().size(), callsBefore);  // no office was started
    EXPECT_EQ(progress().List4->count(), 0);
  }
}

// Six selected documents with distinct fates. a, b, c and f are converted by Word, PowerPoint and
// Excel, and f opens read-only. d.Docx matches no type test because of its mixed case. e.docx is
// not known to the recording office, so opening it fails.
TEST_F(JobTest, ConvertsEverySelectedDocumentAndReportsEachTruthfully) {
  // The second argument is the page count. Here a has 3 pages, b has 2, c has one page per sheet
  // (2), and f has 1. These give the counts checked in List3 below.
  office().addDocument(doc("a.docx"), 3);
  office().addDocument(doc("b.pptx"), 2);
  office().addWorkbook(doc("c.xlsx"), {{"S1", "S2"}});
  office().addWorkbook(doc("f.xlsx"), {{"S1"}, true});  // opens read-only
  // d.Docx passes no type test; e.docx cannot be opened.
  addDocuments({"a.docx", "b.pptx", "c.xlsx", "d.Docx", "e.docx", "f.xlsx"});
  addDocuments({"unselected.docx"}, false);
  runJob();

  // A read-only workbook is converted like any other: nothing is ever saved into it.
  EXPECT_EQ(items(progress().List1),
            (QStringList{
                paths({"a.docx"}, "---转PDF----OK")[0], paths({"b.pptx"})[0],
                paths({"c.xlsx"}, "---转PDF----OK")[0],
                paths({"e.docx"}, "---转PDF---不成功（文件不能正常打开，可能不是严格Word格式）")[0],
                paths({"f.xlsx"}, "---转PDF----OK")[0]}));
  // List1 holds five lines, since d.Docx gets none. The current row follows the last line written,
  // which is row 4.
  EXPECT_EQ(progress().List1->currentRow(), 4);
  // One count per output path, with 0 for d and e. The total line sums them: 3+2+2+0+0+1 = 8.
  EXPECT_EQ(items(progress().List3),
            (QStringList{"3", "2", "2", "0", "0", "1", QStringLiteral("总（total）:8")}));
  // List4 gets a path for each of the six documents, whatever became of them.
  EXPECT_EQ(items(progress().List4), paths({"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf"}));
  EXPECT_EQ(items(list("List2")),
            paths({"a.docx", "b.pptx", "c.xlsx", "d.Docx", "e.docx", "f.xlsx"}));
  // d.Docx got no output at all and e.docx none that was written.
  EXPECT_EQ(
      desktop().warnings,
      QStringList{QStringLiteral("打印/转换结束：共6个文件，其中2个没有成功。详见结果列表。")});
  // The end-of-job warning is also the only message shown.
  EXPECT_EQ(desktop().messages, desktop().warnings);
  EXPECT_EQ(progress().Label1->text(), QStringLiteral("正在打印第6文件/共6个文件"));
  // The progress bar counts documents, not pages: six documents give a maximum and final value of
  // 6.
  EXPECT_EQ(progress().PBar1->maximum(), 6);
  EXPECT_EQ(progress().PBar1->value(), 6);
  // The width for conversion mode. Print mode uses 9255 instead, as the print test checks.
  EXPECT_EQ(progress().List1->width(), platform::ui::px(7455));
  EXPECT_TRUE(inside().form3().isVisible());
  // One Excel and one Word for the job, quit at its end, Excel first.
  EXPECT_EQ(office().callsStartingWith("create excel").size(), 1u);
  EXPECT_EQ(office().callsStartingWith("create Word").size(), 1u);
  // The last four recorded calls show Excel hidden and quit before Word.
  const Calls& calls = office().calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(Calls(calls.end() - 4, calls.end()),
            (Calls{"Excel.Visible=false", "Excel.Quit", "Word.Visible=false", "Word.Quit"}));
  // e.docx never opened, so no PDF was left beside it even though List4 names one.
  EXPECT_FALSE(fs::exists(doc("e.pdf")));
}

// One stop scenario over the same three documents. outputs counts the documents that reached List4
// before the job ended.
struct StopCase {
  const char* what;
  std::string clickDuring;  // the document open when the stop button is clicked
  int clicks;
  bool answerYes;
  bool merging;
  int questions;
  QString message;
  int outputs;  // documents that got an output path
};

// The stop button is clicked from inside the office hook while a given document is being opened.
// The question comes only when the job moves on to the next document, so two clicks still ask
// once, and a stop during the last document asks nothing.
TEST_F(JobTest, TheStopButtonIsAnsweredAtTheStartOfTheNextDocument) {
  const StopCase cases[] = {
      {"yes ends the job before the next document", "a.docx", 2, true, false, 1, kStopped, 1},
      {"no goes on with the same document", "a.docx", 1, false, false, 1, kDone, 3},
      {"a workbook can be stopped too", "b.xlsx", 1, true, false, 1, kStopped, 2},
      {"during the last document nothing is asked and the merge runs", "c.docx", 1, true, true, 0,
       kStopped, 3},
      {"yes skips the merge", "a.docx", 1, true, true, 1, kStopped, 1},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    build({});
    office().addDocument(doc("a.docx"));
    office().addWorkbook(doc("b.xlsx"), {{"S1"}});
    office().addDocument(doc("c.docx"));
    addDocuments({"a.docx", "b.xlsx", "c.docx"});
    if (c.merging) options().output.hecheng->click();
    // Workbook opens are recorded as "Workbooks.Open <path> CorruptLoad=0" and documents as
    // "Documents.Open <path>". The hook therefore matches on this prefix.
    const std::string open =
        (c.clickDuring.find(".xlsx") != std::string::npos ? "Workbooks.Open " : "Documents.Open ") +
        doc(c.clickDuring);
    // whenCalled runs for each recorded office call. rfind(open, 0) == 0 is a prefix test, so
    // trailing arguments on the open line do not matter.
    office().whenCalled([&](const std::string& line) {
      if (line.rfind(open, 0) == 0)
        for (int i = 0; i < c.clicks; ++i) progress().Command2->click();
    });
    // The answer the fake desktop gives to the next question.
    desktop().setNextAnswer(c.answerYes);
    runJob();
    EXPECT_EQ(desktop().questions.size(), static_cast<qsizetype>(c.questions));
    if (c.questions) {
      EXPECT_EQ(desktop().questions[0], QStringLiteral("确定要终止打印吗？"));
    }
    EXPECT_EQ(desktop().messages.back(), c.message);
    EXPECT_EQ(progress().List4->count(), c.outputs);
    // Each output adds one count, and the total line closes the column. So two outputs give three
    // rows.
    EXPECT_EQ(progress().List3->count(), c.outputs + 1);  // the total closes the column
    // The merge runs only in merge mode and only when all three documents reached output. A yes
    // during a.docx (one output) therefore skips it.
    EXPECT_EQ(merge().calls.size(), c.merging && c.outputs == 3 ? 1u : 0u);
    // Both offices are quit however the job ended.
    EXPECT_TRUE(called("Excel.Quit"));
    EXPECT_TRUE(called("Word.Quit"));
  }
}

// A stop pressed during the last document is answered by the end of that job alone: the
// next job starts without it.
TEST_F(JobTest, AStopDuringTheLastDocumentDoesNotCarryOverIntoTheNextJob) {
  // The stop lands while b.docx, the last document, is open. The first job ends with kStopped
  // without asking anything.
  office().addDocument(doc("a.docx"));
  office().addDocument(doc("b.docx"));
  addDocuments({"a.docx", "b.docx"});
  office().whenCalled([&](const std::string& line) {
    if (line == "Documents.Open " + doc("b.docx")) progress().Command2->click();
  });
  runJob();
  ASSERT_EQ(desktop().messages, QStringList{kStopped});

  // Removes the hook, so the second job sees no stop click.
  office().whenCalled({});
  // Selects every row of List2 again, so the second job runs over both documents.
  for (int row = 0; row < list("List2")->count(); ++row)
    list("List2")->item(row)->setSelected(true);
  runJob();
  EXPECT_TRUE(desktop().questions.isEmpty());
  EXPECT_EQ(desktop().messages, (QStringList{kStopped, kDone}));
  // Two paths from each job: List4 keeps the outputs of earlier jobs.
  EXPECT_EQ(progress().List4->count(), 4);
}

// The worksheet options reach the workbook: every sheet, or only the checked positions.
TEST_F(JobTest, TheSheetChoiceOfThePanelDecidesWhichSheetsAreOutput) {
  // Every sheet versus by position with position 2 unchecked. item(1) is the second entry of
  // sheet000.
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "every sheet" : "by position");
    build({});
    office().addWorkbook(doc("b.xlsx"), {{"S1", "S2", "S3"}});
    addDocuments({"b.xlsx"});
    if (all) {
      options().worksheets.allsheet->click();
    } else {
      options().worksheets.partsheet->click();
      options().worksheets.sheet000->item(1)->setCheckState(Qt::Unchecked);
    }
    runJob();
    const Calls activated = office().callsStartingWith("Worksheets(");
    const auto has = [&](const std::string& line) {
      return std::find(activated.begin(), activated.end(), line) != activated.end();
    };
    EXPECT_TRUE(has("Worksheets(1).Activate"));
    // The second sheet is activated only with every sheet, and hidden through Sheets(2) only by
    // position.
    EXPECT_EQ(has("Worksheets(2).Activate"), all);
    EXPECT_TRUE(has("Worksheets(3).Activate"));
    EXPECT_EQ(called("Sheets(2).Visible=false"), !all);
    // Each sheet here is one page, so 3 sheets give 3 pages and 2 chosen sheets give 2.
    EXPECT_EQ(readPdfPages(doc("b.pdf")).size(), all ? 3u : 2u);
  }
}

// In merge mode each document goes to a numbered PDF in the program's autosave folder. The merger
// writes an intermediate file, which the job then copies to the folder and name set in Form5.
TEST_F(JobTest, MergeModeGathersThePdfsAndCopiesTheMergedFileToTheChosenName) {
  office().addDocument(doc("a.docx"), 1);
  office().addDocument(doc("b.pptx"), 2);
  addDocuments({"a.docx", "b.pptx"});
  options().output.hecheng->click();
  const printopts::ui::Form5Controls& form5 = inside().form5().controls();
  // The folder is given with its trailing slash and the name without an extension. The copy is
  // checked as out/merged.pdf.
  form5.Text2->setText(QString::fromStdString(m_temp / "out/"));
  form5.Text1->setText(QStringLiteral("merged"));
  fs::create_directories(m_temp / "out");
  // The fake merger copies the last input, b's 2-page PDF, to the target. That is why the final
  // file has 2 pages.
  merge().onRun = [](const std::vector<std::string>& inputs, const std::string& target) {
    fs::copy_file(inputs.back(), target, fs::copy_options::overwrite_existing);
  };
  ASSERT_FALSE(fs::exists(paginorFolder()));  // a first run makes the folders
  runJob();

  // Outputs are numbered in document order from tw000, whatever the documents were called.
  const std::string autosave = paginorFolder() + "autosave/";
  EXPECT_EQ(items(progress().List4), (QStringList{QString::fromStdString(autosave + "tw000.pdf"),
                                                  QString::fromStdString(autosave + "tw001.pdf")}));
  ASSERT_EQ(merge().calls.size(), 1u);
  EXPECT_EQ(merge().calls[0].inputs, (Calls{autosave + "tw000.pdf", autosave + "tw001.pdf"}));
  // The intermediate file sits in the program folder under a fixed prefix followed by fourteen
  // digits.
  EXPECT_TRUE(std::regex_match(merge().calls[0].target,
                               std::regex(paginorFolder() + "Merlox--[0-9]{14}\\.pdf")));
  EXPECT_TRUE(fs::exists(merge().calls[0].target));  // the intermediate file stays
  EXPECT_EQ(readPdfPages(m_temp / "out/merged.pdf").size(), 2u);
  EXPECT_EQ(desktop().messages.back(), kDone);
}

// A Word document named letter.pdf passes the type filter by its folder's name, and its
// PDF would take its place: the document fails with that cause and stays as it was, and
// the office never opens it. A merged file named like a document stops the merge before
// anything is converted.
TEST_F(JobTest, NoPdfEverTakesThePlaceOfADocument) {
  // One placement of a PDF whose name equals a document. lines is the whole of List1 and warning
  // the only warning.
  struct Case {
    const char* what;
    bool merging;
    QStringList lines;
    QString warning;
  };
  // The ".docs/" folder holds the text ".doc", so this path passes the Word type test. Its own PDF
  // path would be the path itself.
  const std::string letter = doc("Proposal.docs/letter.pdf");
  const Case cases[] = {
      {"beside the document",
       false,
       {QString::fromStdString(letter) +
            QStringLiteral("---转PDF---不成功（输出文件与原文档相同）"),
        paths({"a.docx"}, "---转PDF----OK")[0]},
       QStringLiteral("打印/转换结束：共2个文件，其中1个没有成功。详见结果列表。")},
      {"merged into a file of the document's name",
       true,
       {QString::fromStdString(letter) +
        QStringLiteral("---合并PDF---不成功（输出文件与原文档相同）")},
       QStringLiteral("打印/转换结束：PDF合并没有成功。详见结果列表。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({});
    // Written before the job, so the test can prove the job left its content untouched.
    writeFile(letter, "the letter itself");
    office().addDocument(letter);
    office().addDocument(doc("a.docx"));
    addDocuments({"Proposal.docs/letter.pdf", "a.docx"});
    if (c.merging) {
      options().output.hecheng->click();
      const printopts::ui::Form5Controls& form5 = inside().form5().controls();
      // Folder and name together make the merged file Proposal.docs/letter.pdf, the document's own
      // path.
      form5.Text2->setText(QString::fromStdString(doc("Proposal.docs/")));
      form5.Text1->setText(QStringLiteral("letter"));
    }
    runJob();

    EXPECT_EQ(items(progress().List1), c.lines);
    EXPECT_EQ(readFile(letter), "the letter itself");
    EXPECT_FALSE(called("Documents.Open " + letter));
    EXPECT_EQ(desktop().warnings, QStringList{c.warning});
    EXPECT_EQ(desktop().messages, desktop().warnings);
    if (c.merging) {
      // The merge check runs before any office is started, so a.docx is not converted either and
      // List1 has one line only.
      EXPECT_TRUE(office().calls().empty());
      EXPECT_TRUE(merge().calls.empty());
    }
  }
}

// Two printers are offered, and plot switches the panel to print mode on the chosen one.
TEST_F(JobTest, PrintModePrintsOnTheChosenPrinterAndCountsNothing) {
  build({"Office Printer", "PDF"});
  office().addDocument(doc("a.docx"));
  office().addWorkbook(doc("b.xlsx"), {{"S1", "S2"}});
  addDocuments({"a.docx", "b.xlsx"});
  options().printers.plot->click();
  options().printers.printer1->setCurrentText(QStringLiteral("Office Printer"));
  runJob();

  // The chosen printer becomes the default exactly once for the job.
  EXPECT_EQ(printers().defaultsSet, Calls{"Office Printer"});
  // An office kept from an earlier job would still print on the old default.
  EXPECT_LT(firstCall("releaseIdleOffice"), firstCall("create excel.application"));
  EXPECT_TRUE(called("PrintOut"));
  // Print mode still walks the workbook's sheets.
  EXPECT_FALSE(office().callsStartingWith("Worksheets(").empty());
  EXPECT_EQ(items(progress().List1), (QStringList{paths({"a.docx"}, "---打印----OK")[0],
                                                  paths({"b.xlsx"}, "---打印----OK")[0]}));
  EXPECT_EQ(progress().List1->width(), platform::ui::px(9255));
  // Nothing is counted when printing: List3 stays empty, with not even a total.
  EXPECT_EQ(progress().List3->count(), 0);
  EXPECT_TRUE(office().callsStartingWith("SaveAs").empty());
  EXPECT_TRUE(office().callsStartingWith("ExportAsFixedFormat").empty());
}

// Command10 sits on the main window and Command4 on the progress window. Each opens the output
// folder of the current mode, owned by its own window.
TEST_F(JobTest, ResultViewingOpensTheFolderOfTheModeForItsOwnWindow) {
  addDocuments({"a.docx"});
  list("List2")->addItem(QString::fromStdString(m_temp / "other/b.docx"));
  QPushButton* fromMain = options().Command10;
  QPushButton* fromProgress = progress().Command4;

  // The first document in List2 is a.docx in docs/, so other/b.docx does not decide the folder.
  fromMain->click();  // beside the source: the first document's folder
  fromProgress->click();
  desktop().setNextFolder(QString::fromStdString(m_temp / "chosen"));
  options().output.onemulu->click();
  fromMain->click();
  options().output.hecheng->click();
  // In merge mode the folder is Form5's Text2, taken as it stands.
  inside().form5().controls().Text2->setText(QStringLiteral("/merged/"));
  fromProgress->click();

  EXPECT_EQ(desktop().opened,
            (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(m_temp / "docs/")),
                               QUrl::fromLocalFile(QString::fromStdString(m_temp / "docs/")),
                               QUrl::fromLocalFile(QString::fromStdString(m_temp / "chosen")),
                               QUrl::fromLocalFile(QStringLiteral("/merged/"))}));
  EXPECT_EQ(desktop().openedOwners,
            (std::vector<QWidget*>{form.get(), &inside().form3(), form.get(), &inside().form3()}));
  // Printing: both buttons are disabled.
  options().printers.plot->click();
  EXPECT_FALSE(fromMain->isEnabled());
  EXPECT_FALSE(fromProgress->isEnabled());
}

// Two jobs. The second has only c.docx selected, so List3 is reset to c's count while List4 keeps
// all three paths.
TEST_F(JobTest, ACountOpensItsPdfAndTheOutputPathsOfEveryJobStay) {
  office().addDocument(doc("a.docx"));
  office().addDocument(doc("b.docx"));
  office().addDocument(doc("c.docx"), 2);
  addDocuments({"a.docx", "b.docx"});
  runJob();
  addDocuments({"c.docx"});
  for (int row = 0; row < 2; ++row) list("List2")->item(row)->setSelected(false);
  runJob();

  // The output paths of both jobs; the counts of the last one.
  EXPECT_EQ(items(progress().List4), paths({"a.pdf", "b.pdf", "c.pdf"}));
  EXPECT_EQ(items(progress().List3), (QStringList{"2", QStringLiteral("总（total）:2")}));
  QListWidget* counts = progress().List3;
  // The total row maps to no PDF.
  emit counts->itemDoubleClicked(counts->item(1));  // the total opens nothing
  EXPECT_TRUE(desktop().opened.empty());
  // Row 0 of the last job's counts belongs to c.docx, so its PDF is opened.
  emit counts->itemDoubleClicked(counts->item(0));
  EXPECT_EQ(desktop().opened,
            std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(doc("c.pdf")))});
}

// Closing the main window inside the hook for a.docx's open ends the job before b.docx. Both
// offices are still quit, and no final message is shown.
TEST_F(JobTest, ClosingTheMainWindowEndsTheJobAtOnce) {
  office().addDocument(doc("a.docx"));
  office().addDocument(doc("b.docx"));
  addDocuments({"a.docx", "b.docx"});
  office().whenCalled([&](const std::string& line) {
    if (line == "Documents.Open " + doc("a.docx")) form->close();
  });
  runJob();

  EXPECT_FALSE(called("Documents.Open " + doc("b.docx")));
  EXPECT_TRUE(called("Excel.Quit"));
  EXPECT_TRUE(called("Word.Quit"));
  EXPECT_TRUE(desktop().messages.empty());
}

// The list emptied and the start button clicked again while the job lets events run.
TEST_F(JobTest, ClicksDuringAJobDoNotDerailIt) {
  office().addDocument(doc("a.docx"));
  office().addDocument(doc("b.docx"));
  addDocuments({"a.docx", "b.docx"});
  office().whenCalled([&](const std::string& line) {
    if (line != "Documents.Open " + doc("a.docx")) return;
    click("clear");
    runJob();
  });
  runJob();

  EXPECT_EQ(items(progress().List4), paths({"a.pdf", "b.pdf"}));
  EXPECT_EQ(desktop().messages, QStringList{kDone});
}

// Form3 has a fixed size (equal minimum and maximum) and no minimise or maximise buttons.
TEST_F(JobTest, TheProgressWindowIsFixedAndGoesBackToTheMainWindow) {
  convert::ui::Form3& form3 = inside().form3();
  EXPECT_EQ(form3.windowTitle(), QStringLiteral("Paginor"));
  EXPECT_EQ(form3.size(), QSize(platform::ui::px(9405), platform::ui::px(6135)));
  EXPECT_EQ(form3.minimumSize(), form3.maximumSize());
  EXPECT_FALSE(form3.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // Long result lines scroll sideways.
  progress().List1->addItem(QStringLiteral("x"));
  EXPECT_GE(progress().List1->sizeHintForColumn(0), 3000);

  // The document is added unselected, so the no-selection check shows Form3 and minimises the main
  // window.
  addDocuments({"a.docx"}, false);
  runJob();  // no document: the main window is minimised, Form3 shown
  ASSERT_TRUE(form3.isVisible());
  // Command3 hides Form3 and brings the main window back from its minimised state.
  progress().Command3->click();
  EXPECT_FALSE(form3.isVisible());
  EXPECT_FALSE(form->isMinimized());
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace edorix::test
