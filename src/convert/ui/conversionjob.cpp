#include "convert/ui/conversionjob.h"

#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <ctime>

#include "convert/autosave.h"
#include "convert/outcome.h"
#include "convert/pagecount.h"
#include "convert/ui/form3.h"
#include "convert/ui/resultviewing.h"
#include "platform/filelock.h"
#include "platform/fs.h"
#include "platform/merge.h"
#include "platform/office/automation.h"
#include "platform/paths.h"
#include "platform/printers.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "platform/ui/languagesource.h"
#include "platform/ui/twips.h"
#include "printopts/outputmodes.h"
#include "printopts/pagesetup.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/pickfolder.h"

namespace edorix::convert::ui {

namespace {

using platform::ui::fileNameBytes;
using platform::ui::fileNameText;

constexpr int kListWidthConverting = 7455;  // twips; the count column beside it
constexpr int kListWidthPrinting = 9255;    // covers the count column
// In the merged files' folder: held by the job that merges there.
constexpr const char* kAutosaveLockName = ".edorix-autosave.lock";

std::vector<std::string> entries(const QListWidget* list) {
  std::vector<std::string> out;
  for (int row = 0; row < list->count(); ++row)
    out.push_back(fileNameBytes(list->item(row)->text()));
  return out;
}

bool anyContains(const std::vector<std::string>& paths, const char* lower, const char* upper) {
  for (const std::string& path : paths)
    if (path.find(lower) != std::string::npos || path.find(upper) != std::string::npos) return true;
  return false;
}

// "正在打印第3文件/共7个文件": the same in both languages.
QString progressText(std::size_t position, std::size_t count) {
  return QStringLiteral("正在打印第%1文件/共%2个文件").arg(position + 1).arg(count);
}

}  // namespace

ConversionJob::ConversionJob(const printopts::ui::OptionPanelControls& options, QListWidget* List2,
                             QWidget* mainWindow, Form3& form3, JobServices services)
    : m_options(options),
      m_List2(List2),
      m_mainWindow(mainWindow),
      m_form3(form3),
      m_services(std::move(services)),
      m_autosaveFolder(autosaveFolder(m_services.paginorFolder)) {}

ConversionJob::~ConversionJob() = default;

void ConversionJob::message(const char* chinese, const char* english) {
  QWidget* owner = m_form3.isVisible() ? static_cast<QWidget*>(&m_form3) : m_mainWindow;
  m_services.desktop.message(
      owner, m_services.language.pick(QString::fromUtf8(chinese), QString::fromUtf8(english)));
}

OutputMode ConversionJob::outputMode() const {
  const printopts::ui::OutputControls& o = m_options.output;
  if (o.hecheng->isChecked()) return OutputMode::Merge;
  if (o.onemulu->isChecked()) return OutputMode::ChosenFolder;
  if (o.cadmulu->isChecked()) return OutputMode::BesideSource;
  return OutputMode::Printer;
}

OutputOptions ConversionJob::readOutputOptions() const {
  const printopts::ui::WorksheetControls& w = m_options.worksheets;
  const printopts::ui::PageSetupControls& p = m_options.pageSetup;
  OutputOptions out;
  out.converting = m_options.printers.cpdf->isChecked();
  out.sheetMode = printopts::sheetMode(w.Check1->isChecked(), w.allsheet->isChecked());
  for (int row = 0; row < w.List4->count(); ++row)
    out.chosenNames.push_back(w.List4->item(row)->text().toStdString());
  for (int row = 0; row < w.sheet000->count(); ++row)
    out.chosenPositions.push_back(w.sheet000->item(row)->checkState() == Qt::Checked);
  out.fitOnePageWide = p.Check2->isChecked();
  out.fitOnePage = p.Check4->isChecked();
  out.paperCode = printopts::paperCode(p.papersize->currentText().toStdString());
  out.orientationCode = printopts::orientationCode(p.fangxiang->currentText().toStdString());
  out.area = p.Option2->isChecked()   ? printopts::ExcelArea::All
             : p.Option3->isChecked() ? printopts::ExcelArea::PrintArea
                                      : printopts::ExcelArea::Auto;
  return out;
}

void ConversionJob::Command2_Click() {
  // The job's pauses let clicks through; a second job inside the first would empty
  // the autosave folder under it and drive the same office twice.
  if (m_running) return;
  m_running = true;
  // The walk goes over a copy: the list may change while events run.
  if (checkOptions()) walk(entries(m_List2));
  m_autosaveLock.reset();
  m_running = false;
}

bool ConversionJob::checkOptions() {
  const Form3Controls& f = m_form3.controls();
  const printopts::ui::WorksheetControls& w = m_options.worksheets;
  m_converting = m_options.printers.cpdf->isChecked();
  // 1-2. The count column goes; in print mode the result list covers it.
  f.List3->clear();
  f.List1->resize(platform::ui::px(m_converting ? kListWidthConverting : kListWidthPrinting),
                  f.List1->height());
  // 3-4. The worksheet tab must fit the workbooks in the list.
  const std::vector<std::string> all = entries(m_List2);
  if (w.sstab1->currentIndex() == 2 && anyContains(all, ".xls", ".XLS")) {
    message("请选择excel的打印标签（1-按表顺序打印 或 2- 按表名打印）",
            "请选择excel的打印标签（1-按表顺序打印 或 2- 按表名打印）");
    return false;
  }
  if (w.sstab1->currentIndex() == 1 && anyContains(all, "xls", "XLS") && w.List4->count() == 0) {
    message("请选择要打印的工作表！ 或  选择  按表顺序打印！",
            "请选择要打印的工作表！ 或  选择  按表顺序打印！");
    return false;
  }
  // PDFs for the chosen folder need the folder: without one nothing could be written
  // while every line said OK.
  if (m_converting && m_options.output.onemulu->isChecked() &&
      m_services.pdfFolder.folder().isEmpty()) {
    message("请选择PDF文件存放目录", "Please select folder to save PDF files");
    return false;
  }
  // A merge owns the autosave folder for the whole job: another Edorix gathering its own
  // PDFs there would have them deleted, or merged into this job's file.
  if (m_options.output.hecheng->isChecked()) {
    platform::createFolder(m_services.paginorFolder);
    bool busy = false;
    m_autosaveLock =
        platform::FileLock::tryAcquire(m_services.paginorFolder, kAutosaveLockName, &busy);
    if (busy) {
      message("另一个Edorix正在使用自动保存目录合并PDF，请等它完成后再开始",
              "Another Edorix is merging PDFs in the autosave folder; start again when it has "
              "finished");
      return false;
    }
  }
  // 5-6.
  f.List1->clear();
  m_form3.withdrawStopRequest();
  const bool straightToPrinter = m_options.output.onepdf->isChecked();
  f.Label2->setVisible(!straightToPrinter);
  f.Label3->setVisible(!straightToPrinter);
  // 7-8. Only the selected documents stay in the list.
  m_mainWindow->showMinimized();
  for (int row = m_List2->count() - 1; row >= 0; --row)
    if (!m_List2->item(row)->isSelected()) delete m_List2->takeItem(row);
  // 9.
  if (w.Check1->isChecked() && w.List4->count() == 0) {
    message("没有选择要打印的工作表，请选择", "no select worksheet,please select!");
    return false;
  }
  // 10-12.
  m_outputOptions = readOutputOptions();
  f.PBar1->setValue(0);
  f.PBar2->setValue(0);
  if (m_options.printers.plot->isChecked()) {
    // Offices started from now on print on this printer; one kept from an earlier
    // job still has the old default, so it makes way for a fresh one.
    m_printer = m_options.printers.printer1->currentText().toStdString();
    m_services.printers.setDefaultPrinter(m_printer);
    m_services.automation.releaseIdleOffice();
  }
  f.Label2->setText(QStringLiteral("当前PDF文件转换进度"));
  // 13-15. The autosave folder is emptied only when no other Edorix is merging there.
  if (!m_autosaveLock) {
    if (platform::FileLock::tryAcquire(m_services.paginorFolder, kAutosaveLockName))
      ClearAutosaveFolder(m_autosaveFolder);
  } else {
    ClearAutosaveFolder(m_autosaveFolder);
  }
  m_form3.showCentred();
  if (m_List2->count() == 0) {
    message("请选择要打印的文件", "Please select files");
    return false;
  }
  return true;
}

void ConversionJob::walk(const std::vector<std::string>& documents) {
  const Form3Controls& f = m_form3.controls();
  const std::size_t n = documents.size();
  // 16-18. One Excel and one Word for the whole job; a merge gathers into a fresh
  // autosave folder, made on the first run.
  auto excel = m_services.automation.createExcel();
  m_excelStart = excel.call;
  if (excel.ok() && excel.value) {
    m_excel = std::move(excel.value);
    m_excel->setVisible(false);
  }
  if (outputMode() == OutputMode::Merge) {
    platform::createFolder(m_autosaveFolder);
    ClearAutosaveFolder(m_autosaveFolder);
  }
  f.PBar1->setMaximum(static_cast<int>(n));
  auto word = m_services.automation.createWord();
  m_wordStart = word.call;
  if (word.ok() && word.value) m_word = std::move(word.value);

  m_counts.clear();
  m_outputs.clear();
  bool stopped = false;
  std::size_t failed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    emit documentReached(static_cast<int>(i));
    QCoreApplication::processEvents();
    if (m_services.programEnds.stop_requested()) {
      endOffices();
      return;
    }
    if (m_form3.stopRequested()) {
      if (m_services.desktop.question(
              &m_form3, m_services.language.pick(QStringLiteral("确定要终止打印吗？"),
                                                 QStringLiteral("end the print task?")))) {
        stopped = true;
        break;
      }
      m_form3.withdrawStopRequest();
    }
    f.Label1->setText(progressText(i, n));
    f.PBar1->setValue(static_cast<int>(i + 1));
    f.PBar2->setValue(0);
    if (!outputDocument(documents[i], i, n)) ++failed;
  }
  const bool mergeFailed = !stopped && outputMode() == OutputMode::Merge && !merge();
  endOffices();
  if (m_services.programEnds.stop_requested()) return;
  if (m_form3.stopRequested()) {
    message("您已经成功停止了打印进程！", "stop printprocessing sucess");
  } else {
    const bool chinese = m_services.language.chinese();
    const QString text = QString::fromStdString(finalMessage(n, failed, mergeFailed, chinese));
    QWidget* owner = m_form3.isVisible() ? static_cast<QWidget*>(&m_form3) : m_mainWindow;
    if (failed == 0 && !mergeFailed)
      m_services.desktop.message(owner, text);
    else
      m_services.desktop.warning(owner, text);
  }
  if (m_converting) f.List3->addItem(QString::fromStdString(totalLine(m_counts)));
}

QListWidgetItem* ConversionJob::addResultLine(const QString& text, bool keepInView) {
  QListWidget* list = m_form3.controls().List1;
  list->addItem(text);
  QListWidgetItem* item = list->item(list->count() - 1);
  if (keepInView) list->setCurrentItem(item);
  return item;
}

FailureCause ConversionJob::printerProblem() const {
  const std::vector<std::string> installed = m_services.printers.installed();
  if (installed.empty()) return FailureCause::NoPrinter;
  if (std::find(installed.begin(), installed.end(), m_printer) == installed.end())
    return FailureCause::PrinterMissing;
  // The office prints on the default printer: on any other, the document would come
  // out somewhere the user did not choose.
  if (m_services.printers.defaultPrinter() != m_printer) return FailureCause::PrinterNotDefault;
  return FailureCause::None;
}

void ConversionJob::makeCurrentEntry(const std::string& path) {
  for (int row = 0; row < m_List2->count(); ++row)
    if (fileNameBytes(m_List2->item(row)->text()) == path) {
      m_List2->setCurrentRow(row);
      return;
    }
}

bool ConversionJob::outputDocument(const std::string& path, std::size_t position,
                                   std::size_t count) {
  const Form3Controls& f = m_form3.controls();
  const DocumentKinds kinds = documentKinds(path);
  const bool chinese = m_services.language.chinese();
  const auto line = [&](DocumentKind kind, FailureCause cause) {
    return fileNameText(resultLine(path, kind, m_converting, cause, chinese));
  };
  const std::string output =
      outputPath(outputMode(), path, position, count, fileNameBytes(m_services.pdfFolder.folder()),
                 m_autosaveFolder);
  // The printer is checked before every document: one removed since the job started
  // fails the document instead of printing it elsewhere.
  const FailureCause printer = m_converting ? FailureCause::None : printerProblem();
  // A document that passes no type test gets no output at all, which is no success.
  bool succeeded = kinds.word || kinds.powerPoint || kinds.excel;
  bool wrote = false;
  const auto settle = [&](QListWidgetItem* item, DocumentKind kind, FailureCause cause) {
    item->setText(line(kind, cause));
    if (cause == FailureCause::None)
      wrote = true;
    else
      succeeded = false;
  };

  if (kinds.word) {
    // The line stands before the document opens and is corrected when it fails.
    QListWidgetItem* item = addResultLine(line(DocumentKind::Word, FailureCause::None), true);
    const FailureCause cause = printer != FailureCause::None ? printer
                               : m_word ? outputWordDocument(*m_word, path, output, m_converting)
                                        : causeOf(m_wordStart, true);
    settle(item, DocumentKind::Word, cause);
  }
  if (kinds.powerPoint) {
    QListWidgetItem* item =
        addResultLine(line(DocumentKind::PowerPoint, FailureCause::None), false);
    const FailureCause cause =
        printer != FailureCause::None
            ? printer
            : outputPresentation(m_services.automation, path, output, m_converting);
    settle(item, DocumentKind::PowerPoint, cause);
  }
  if (kinds.excel) {
    // The line appears, and the workbook becomes the current entry of the document list,
    // as soon as the workbook is open; the outcome corrects the line afterwards.
    QListWidgetItem* item = nullptr;
    const auto opened = [&] {
      item = addResultLine(line(DocumentKind::Excel, FailureCause::None), true);
      makeCurrentEntry(path);
    };
    const FailureCause cause = printer != FailureCause::None ? printer
                               : m_excel
                                   ? outputWorkbook(*m_excel, path, output, m_outputOptions, opened)
                                   : causeOf(m_excelStart, true);
    if (!item) opened();
    settle(item, DocumentKind::Excel, cause);
  }
  if (m_converting) {
    // Only a PDF this job wrote is counted: an old file at the output path stays as it
    // was and counts nothing.
    m_counts.push_back(wrote ? GetPages(output) : 0);
    f.List3->addItem(QString::number(m_counts.back()));
  }
  m_outputs.push_back(wrote ? output : std::string());
  f.List4->addItem(fileNameText(output));
  return succeeded;
}

bool ConversionJob::merge() {
  const printopts::ui::Form5Controls& form5 = m_services.form5.controls();
  const std::string copy =
      fileNameBytes(form5.Text2->text() + form5.Text1->text() + form5.Text3->text());
  const auto fail = [&](FailureCause cause, const std::string& detail) {
    addResultLine(
        fileNameText(mergeFailureLine(copy, cause, detail, m_services.language.chinese())), true);
    return false;
  };
  const std::vector<std::string> inputs = mergeList(m_autosaveFolder);
  // Printing writes nothing here itself: only what another program, such as a PDF printer,
  // saved in the autosave folder is merged then, and with nothing there (a physical
  // printer) no merge was asked for.
  if (inputs.empty() && !m_converting) return true;
  if (inputs.empty()) return fail(FailureCause::NoPdfToMerge, {});
  int error = 0;
  const std::string target = reserveMergedFile(m_services.paginorFolder,
                                               printopts::mergeStampAt(std::time(nullptr)), &error);
  if (target.empty()) return fail(causeOfWriteError(error), {});
  if (const platform::MergeResult merged = m_services.merge.run(inputs, target); !merged.ok()) {
    ::unlink(target.c_str());  // the empty name taken for it; the tool leaves nothing half-made
    return fail(FailureCause::MergeToolFailed, merged.message);
  }
  // The copy replaces an earlier file of that name only once it is whole.
  if (const platform::FileResult copied = platform::copyIntoPlace(target, copy); !copied.ok)
    return fail(causeOfWriteError(copied.error), {});
  return true;
}

void ConversionJob::endOffices() {
  if (m_excel) {
    m_excel->setVisible(false);
    m_excel->quit();
  }
  if (m_word) {
    m_word->setVisible(false);
    m_word->quit();
  }
  m_excel.reset();
  m_word.reset();
}

void ConversionJob::viewResults(QWidget* owner) {
  convert::ui::viewResults(owner, m_options.output, m_List2, m_services.pdfFolder, m_services.form5,
                           m_services.desktop);
}

void ConversionJob::openCountedPdf(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_outputs.size()) return;
  const std::string& pdf = m_outputs[static_cast<std::size_t>(row)];
  if (!pdf.empty()) m_services.desktop.openUrl(&m_form3, QUrl::fromLocalFile(fileNameText(pdf)));
}

}  // namespace edorix::convert::ui
