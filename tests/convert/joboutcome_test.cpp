// What the conversion job tells about each document, on the recording office: the
// result line names the real outcome and its cause, the count is only that of a PDF the
// job wrote, and the final message congratulates only when everything succeeded.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cerrno>
#include <filesystem>

#include "job_fixture.h"
#include "printopts/ui/form5.h"
#include "support/pdf_fixture.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;
using platform::office::CallStatus;

// The final message only when every document and any merge succeeded.
const QString kDone = QStringLiteral("恭喜，全部打印/转换完成");
// The final text for a one-document job that failed. The test expects it among the messages, along
// with exactly one warning.
const QString kOneFailed =
    QStringLiteral("打印/转换结束：共1个文件，其中1个没有成功。详见结果列表。");
// An old PDF whose count no real file has: it must be neither counted nor touched.
const std::string kStalePdf = "%PDF-1.4\n/Type /Pages /Count 9223372036854775807\n%%EOF\n";

// okSuffix is empty only for the presentation. The test also uses it to tell Word from PowerPoint
// when building a cause.
struct Kind {
  const char* name;
  const char* convertCall;  // the call that writes the PDF
  const char* printCall;    // the call that prints
  const char* okSuffix;     // after the path of a line that says OK ("" for a presentation)
  bool workbook;
};

// ReadOnlyOpen is tried only for the workbook kind.
enum class Cause { Opens, DoesNotOpen, OutputFails, OfficeEnds, ReadOnlyOpen };

struct CauseCase {
  Cause cause;
  const char* what;
  const char* convertText;  // the cause shown in "（）" when converting
  const char* printText;    // ... and when printing
};

// The engine's table, driven through the window. Each case rebuilds it with one printer installed,
// which the printing cases choose in the options panel.
TEST_F(JobTest, EachDocumentIsReportedByWhatHappenedToIt) {
  const Kind kinds[] = {
      {"a.docx", "SaveAs", "PrintOut", "OK", false},
      {"a.pptx", "SaveAs", "PrintOut", "", false},
      {"a.xlsx", "ExportAsFixedFormat", "Sheets(1).PrintOut", "OK", true},
  };
  const CauseCase causes[] = {
      {Cause::Opens, "it opens", nullptr, nullptr},
      {Cause::ReadOnlyOpen, "it opens read-only", nullptr, nullptr},
      {Cause::DoesNotOpen, "it does not open", "", ""},
      {Cause::OutputFails, "its output fails", "PDF文件不能写入：磁盘已满", "没有打印机"},
      {Cause::OfficeEnds, "the office ends under it", "办公软件意外退出或停止响应",
       "办公软件意外退出或停止响应"},
  };
  for (const bool converting : {true, false}) {
    for (const Kind& kind : kinds) {
      for (const CauseCase& c : causes) {
        if (c.cause == Cause::ReadOnlyOpen && !kind.workbook) continue;
        SCOPED_TRACE(std::string(kind.name) + ", " + c.what +
                     (converting ? ", converting" : ", printing"));
        build({"Office Printer"});
        const std::string path = doc(kind.name);
        const std::string pdf = doc("a.pdf");
        if (c.cause != Cause::DoesNotOpen) {
          if (kind.workbook)
            office().addWorkbook(path, {{"S1"}, c.cause == Cause::ReadOnlyOpen});
          else
            office().addDocument(path, 3);
        }
        const char* outputCall = converting ? kind.convertCall : kind.printCall;
        if (c.cause == Cause::OutputFails)
          office().failOn(outputCall, converting ? CallStatus::WriteFailed : CallStatus::NoPrinter,
                          ENOSPC);
        // OfficeGone gives the same cause text in both modes.
        if (c.cause == Cause::OfficeEnds) office().failOn(outputCall, CallStatus::OfficeGone);
        writeFile(pdf, kStalePdf);
        // Printing is chosen in the panel, the same printer that build installed.
        if (!converting) {
          options().printers.plot->click();
          options().printers.printer1->setCurrentText(QStringLiteral("Office Printer"));
        }
        addDocuments({kind.name});
        runJob();

        const bool ok = c.convertText == nullptr;
        // A workbook maps to Excel. A kind with a non-empty okSuffix maps to Word and one without
        // to PowerPoint, so a.pptx gives "PowerPoint".
        const std::string kindName = kind.workbook      ? "Excel"
                                     : kind.okSuffix[0] ? "Word"
                                                        : "PowerPoint";
        const std::string text =
            converting ? (c.convertText ? c.convertText : "") : (c.printText ? c.printText : "");
        const std::string cause = c.cause == Cause::DoesNotOpen
                                      ? "文件不能正常打开，可能不是严格" + kindName + "格式"
                                      : text;
        std::string line = path;
        // Only a successful document or workbook gets the OK suffix; a presentation keeps its bare
        // path.
        if (ok && kind.okSuffix[0]) line += converting ? "---转PDF----OK" : "---打印----OK";
        if (!ok) line += (converting ? "---转PDF---不成功（" : "---打印---不成功（") + cause + "）";
        EXPECT_EQ(items(progress().List1), QStringList{QString::fromStdString(line)});
        // A failure shows the one-failed text among the messages and raises exactly one warning.
        EXPECT_EQ(desktop().messages, QStringList{ok ? kDone : kOneFailed});
        EXPECT_EQ(desktop().warnings.size(), ok ? 0 : 1);
        if (converting) {
          // List3 shows the document's count, then the total. For example, a document that
          // converts shows "3" and "总（total）:3"; a failure shows "0" twice.
          const QString count = ok ? (kind.workbook ? "1" : "3") : "0";
          EXPECT_EQ(items(progress().List3),
                    (QStringList{count, QStringLiteral("总（total）:") + count}));
        }
        if (!ok || !converting) {
          EXPECT_EQ(readFile(pdf), kStalePdf);
        }
      }
    }
  }
}

// Both cases build with "Chosen" installed so it can be picked in the combo box. The list is then
// replaced before the job runs, so the printer disappears between the choice and the job.
TEST_F(JobTest, APrinterThatIsGoneFailsTheDocumentInsteadOfPrintingElsewhere) {
  struct Case {
    const char* what;
    std::vector<std::string> installedAtStart;
    std::vector<std::string> installedDuringJob;
    const char* cause;
  };
  const Case cases[] = {
      {"removed between the choice and the job",
       {"Chosen", "Other"},
       {"Other"},
       "所选打印机不存在"},
      {"no printer at all", {"Chosen"}, {}, "没有打印机"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.installedAtStart);
    office().addDocument(doc("a.docx"));
    office().addWorkbook(doc("b.xlsx"), {{"S1"}});
    addDocuments({"a.docx", "b.xlsx"});
    options().printers.plot->click();
    options().printers.printer1->setCurrentText(QStringLiteral("Chosen"));
    printers().printers = c.installedDuringJob;
    runJob();

    const QString failure =
        QStringLiteral("---打印---不成功（%1）").arg(QString::fromUtf8(c.cause));
    EXPECT_EQ(items(progress().List1),
              (QStringList{paths({"a.docx"})[0] + failure, paths({"b.xlsx"})[0] + failure}));
    EXPECT_TRUE(office().callsStartingWith("PrintOut").empty());
    EXPECT_TRUE(office().callsStartingWith("Sheets(1).PrintOut").empty());
    // One warning counts both documents as failed.
    EXPECT_EQ(
        desktop().warnings,
        QStringList{QStringLiteral("打印/转换结束：共2个文件，其中2个没有成功。详见结果列表。")});
  }
}

struct MergeCase {
  const char* what;
  bool documentOpens;
  platform::MergeStatus tool;
  bool copyFolderExists;
  // The whole expected merge line, the copy's path followed by its cause.
  QString line;  // after the merged file's path; empty for none
};

// Merging is chosen with hecheng. The folder and name fields of Form5, out/ and merged, point at
// the copy's path.
TEST_F(JobTest, AMergeThatFailsIsALineAndPartOfTheFinalMessageAndTheOldCopySurvives) {
  const std::string copy = m_temp / "out/merged.pdf";
  const QString failure =
      QString::fromStdString(copy) + QStringLiteral("---合并PDF---不成功（%1）");
  const MergeCase cases[] = {
      {"merged and copied", true, platform::MergeStatus::Merged, true, {}},
      {"nothing to merge", false, platform::MergeStatus::Merged, true,
       failure.arg(QStringLiteral("没有可合并的PDF文件"))},
      {"the tool fails", true, platform::MergeStatus::ToolFailed, true,
       failure.arg(QStringLiteral("合并工具出错：twp: damaged input"))},
      {"the copy's folder is gone", true, platform::MergeStatus::Merged, false,
       failure.arg(QStringLiteral("PDF文件不能写入：目录不存在"))},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    build({});
    fs::remove_all(m_temp / "out");
    // The out folder exists only when the earlier copy is wanted. Without it, the copy's folder is
    // gone.
    if (c.copyFolderExists) {
      fs::create_directories(m_temp / "out");
      writeFile(copy, "the merged file of an earlier job");
    }
    if (c.documentOpens) office().addDocument(doc("a.docx"), 2);
    addDocuments({"a.docx"});
    options().output.hecheng->click();
    const printopts::ui::Form5Controls& form5 = form->form5().controls();
    form5.Text2->setText(QString::fromStdString(m_temp / "out/"));
    form5.Text1->setText(QStringLiteral("merged"));
    merge().result = {c.tool, c.tool == platform::MergeStatus::Merged ? 0 : 3,
                      c.tool == platform::MergeStatus::Merged ? "" : "twp: damaged input"};
    // On success the one document's 2-page PDF becomes the merged file.
    merge().onRun = [&](const std::vector<std::string>& inputs, const std::string& target) {
      if (c.tool == platform::MergeStatus::Merged)
        fs::copy_file(inputs.back(), target, fs::copy_options::overwrite_existing);
    };
    // 0666 less 027 gives the 0640 checked below. The mask is restored right after the run.
    const mode_t mask = ::umask(027);
    runJob();
    ::umask(mask);

    const QStringList lines = items(progress().List1);
    if (c.line.isEmpty()) {
      EXPECT_EQ(lines.size(), 1);
      EXPECT_EQ(desktop().messages, QStringList{kDone});
      EXPECT_EQ(readPdfPages(copy).size(), 2u);
      EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0640));  // 0666 less the umask
    } else {
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_EQ(lines.back(), c.line);
      EXPECT_EQ(desktop().warnings.size(), 1);
      // The warning's text names the failed merge, whichever cause the line gives.
      EXPECT_TRUE(desktop().warnings.value(0).contains(QStringLiteral("PDF合并没有成功")));
      if (c.copyFolderExists) {
        EXPECT_EQ(readFile(copy), "the merged file of an earlier job");
        EXPECT_EQ(std::distance(fs::directory_iterator(m_temp / "out"), fs::directory_iterator()),
                  1);  // nothing half-made beside it
      }
    }
  }
}

// Another Edorix merging in the same autosave folder holds its lock: a merge is refused
// with a message and touches nothing, and any other job leaves the folder alone.
TEST_F(JobTest, AJobNeverTouchesTheAutosaveFolderOfAnotherEdorixThatMerges) {
  const std::string autosave = paginorFolder() + "autosave/";
  fs::create_directories(autosave);
  const int held = ::open((paginorFolder() + ".edorix-autosave.lock").c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  // The lock is held for both cases and released only after the loop.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as the other process's lock
  for (const bool merging : {true, false}) {
    SCOPED_TRACE(merging ? "merging" : "beside the source");
    build({});
    writeFile(autosave + "tw000.pdf", "the other job's PDF");
    office().addDocument(doc("a.docx"));
    addDocuments({"a.docx"});
    if (merging) options().output.hecheng->click();
    runJob();

    EXPECT_EQ(readFile(autosave + "tw000.pdf"), "the other job's PDF");
    // Only the other job's file remains: neither case wrote or deleted anything in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(autosave), fs::directory_iterator()), 1);
    EXPECT_TRUE(merge().calls.empty());
    if (merging) {
      EXPECT_EQ(desktop().messages,
                QStringList{
                    QStringLiteral("另一个Edorix正在使用自动保存目录合并PDF，请等它完成后再开始")});
      // The merge is refused before the office is asked for anything.
      EXPECT_TRUE(office().calls().empty());
    } else {
      EXPECT_EQ(desktop().messages, QStringList{kDone});
    }
  }
  ::close(held);
}

}  // namespace
}  // namespace edorix::test
