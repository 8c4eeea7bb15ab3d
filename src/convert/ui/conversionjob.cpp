#include "convert/ui/conversionjob.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QUrl>

#include "convert/autosave.h"
#include "convert/outputpaths.h"
#include "convert/pagecount.h"
#include "convert/ui/form3.h"
#include "platform/log.h"
#include "platform/printers.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "platform/ui/languagesource.h"

namespace edorix::convert::ui {

namespace {

using platform::ui::fileNameBytes;
using platform::ui::fileNameText;
using printopts::OutputMode;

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

}  // namespace

ConversionJob::ConversionJob(std::function<printopts::JobOptions()> readOptions, QListWidget* List2,
                             QWidget* mainWindow, Form3& form3, JobServices services)
    : m_readOptions(std::move(readOptions)),
      m_List2(List2),
      m_mainWindow(mainWindow),
      m_form3(form3),
      m_services(std::move(services)) {}

ConversionJob::~ConversionJob() = default;

QWidget* ConversionJob::messageOwner() const {
  return m_form3.isVisible() ? static_cast<QWidget*>(&m_form3) : m_mainWindow;
}

void ConversionJob::message(const char* chinese, const char* english) {
  m_services.desktop.message(messageOwner(), m_services.language.pick(QString::fromUtf8(chinese),
                                                                      QString::fromUtf8(english)));
}

void ConversionJob::Command2_Click() {
  // The job's pauses let clicks through; a second job inside the first would empty
  // the autosave folder under it and drive the same office twice.
  if (m_running) return;
  m_running = true;
  const printopts::JobOptions options = m_readOptions();
  if (prepare(options)) {
    JobEngine engine(JobEngineServices{.automation = m_services.automation,
                                       .printers = m_services.printers,
                                       .merge = m_services.merge,
                                       .paginorFolder = m_services.paginorFolder,
                                       .chinese = [this] { return m_services.language.chinese(); },
                                       .autosave = m_autosaveLock ? &m_autosaveFolders : nullptr},
                     options, *this);
    m_written.clear();
    // The walk goes over a copy: the list may change while events run.
    const JobSummary summary = engine.run(entries(m_List2));
    if (!summary.abandoned) showEnd(summary, options.output.converting);
  }
  m_autosaveLock.reset();
  m_autosaveFolders = {};
  m_running = false;
}

bool ConversionJob::prepare(const printopts::JobOptions& options) {
  const bool converting = options.output.converting;
  const bool merging = options.mode == OutputMode::Merge;
  m_form3.beginJob(converting);
  // The worksheet tab must fit the workbooks in the list.
  const std::vector<std::string> all = entries(m_List2);
  if (options.worksheetTab == printopts::WorksheetTab::Notes && anyContains(all, ".xls", ".XLS")) {
    message("请选择excel的打印标签（1-按表顺序打印 或 2- 按表名打印）",
            "请选择excel的打印标签（1-按表顺序打印 或 2- 按表名打印）");
    return false;
  }
  if (options.worksheetTab == printopts::WorksheetTab::ByName && anyContains(all, "xls", "XLS") &&
      options.output.chosenNames.empty()) {
    message("请选择要打印的工作表！ 或  选择  按表顺序打印！",
            "请选择要打印的工作表！ 或  选择  按表顺序打印！");
    return false;
  }
  // PDFs for the chosen folder need the folder: without one nothing could be written
  // while every line said OK.
  if (converting && options.mode == OutputMode::ChosenFolder && options.pdfFolder.empty()) {
    message("请选择PDF文件存放目录", "Please select folder to save PDF files");
    return false;
  }
  // A merge owns the autosave folder for the whole job: another Edorix gathering its own
  // PDFs there would have them deleted, or merged into this job's file.
  if (merging) {
    AutosaveClaim claim = claimAutosaveFolder(m_services.paginorFolder);
    if (!refuseMerge(claim)) return false;
    m_autosaveLock = std::move(claim.lock);
    m_autosaveFolders = std::move(claim.folders);
  }
  m_form3.clearResults(options.mode == OutputMode::Printer);
  // The job works on the selected documents only; the others leave the list.
  m_mainWindow->showMinimized();
  for (int row = m_List2->count() - 1; row >= 0; --row)
    if (!m_List2->item(row)->isSelected()) delete m_List2->takeItem(row);
  if (options.output.sheetMode == printopts::SheetMode::ByName &&
      options.output.chosenNames.empty()) {
    message("没有选择要打印的工作表，请选择", "no select worksheet,please select!");
    return false;
  }
  m_form3.resetProgress();
  if (!converting) {
    // Offices started from now on print on this printer; one kept from an earlier
    // job still has the old default, so it makes way for a fresh one. The printer was
    // checked when it was chosen; one the system refuses now shows in the job's outcomes.
    platform::skipFailure(platform::LogCategory::Job, "setting the default printer",
                          m_services.printers.setDefaultPrinter(options.printer));
    m_services.automation.releaseIdleOffice();
  }
  // The autosave folder is emptied only when no other Edorix is merging there.
  if (m_autosaveLock)
    ClearAutosaveFolder(m_autosaveFolders.autosave.get());
  else
    clearAutosaveFolderIfFree(m_services.paginorFolder);
  m_form3.showCentred();
  if (m_List2->count() == 0) {
    message("请选择要打印的文件", "Please select files");
    return false;
  }
  return true;
}

bool ConversionJob::refuseMerge(const AutosaveClaim& claim) {
  const QString path = fileNameText(claim.check.path);
  const auto say = [&](const QString& chinese, const QString& english) {
    m_services.desktop.warning(messageOwner(), m_services.language.pick(chinese, english));
    return false;
  };
  switch (claim.check.status) {
    case AutosaveCheck::Status::LinkAt:
      // The user sees these folders: a link there is theirs, and nothing goes through it.
      return say(QStringLiteral("%1 是一个链接，Edorix不会通过它写入或删除任何文件。"
                                "请删除该链接后再合并PDF。")
                     .arg(path),
                 QStringLiteral("%1 is a link: Edorix writes and deletes nothing through it. "
                                "Remove the link to merge PDFs.")
                     .arg(path));
    case AutosaveCheck::Status::Missing:
    case AutosaveCheck::Status::Failed:
      return say(QStringLiteral("不能使用合并目录 %1，不能合并PDF。").arg(path),
                 QStringLiteral("The folder %1 cannot be used: PDFs cannot be merged.").arg(path));
    case AutosaveCheck::Status::Ok:
      break;
  }
  if (claim.busy) {
    message("另一个Edorix正在使用自动保存目录合并PDF，请等它完成后再开始",
            "Another Edorix is merging PDFs in the autosave folder; start again when it has "
            "finished");
    return false;
  }
  return true;
}

void ConversionJob::showEnd(const JobSummary& summary, bool converting) {
  if (m_form3.stopRequested()) {
    message("您已经成功停止了打印进程！", "stop printprocessing sucess");
  } else {
    const QString text = QString::fromStdString(finalMessage(
        summary.documents, summary.failed, summary.mergeFailed, m_services.language.chinese()));
    if (summary.failed == 0 && !summary.mergeFailed)
      m_services.desktop.message(messageOwner(), text);
    else
      m_services.desktop.warning(messageOwner(), text);
  }
  if (converting) m_form3.addCount(QString::fromStdString(totalLine(summary.counts)));
}

void ConversionJob::walkBegins(std::size_t count) { m_form3.setDocumentCount(count); }

JobProgress::Next ConversionJob::documentStarts(std::size_t position, std::size_t count) {
  emit documentReached(static_cast<int>(position));
  QCoreApplication::processEvents();
  if (m_services.programEnds.stop_requested()) return Next::Abandon;
  if (m_form3.stopRequested()) {
    if (m_services.desktop.question(
            &m_form3, m_services.language.pick(QStringLiteral("确定要终止打印吗？"),
                                               QStringLiteral("end the print task?"))))
      return Next::Stop;
    m_form3.withdrawStopRequest();
  }
  m_form3.setProgress(position, count);
  return Next::Go;
}

std::size_t ConversionJob::addResultLine(const std::string& text, bool keepInView) {
  return static_cast<std::size_t>(m_form3.addResultLine(fileNameText(text), keepInView));
}

void ConversionJob::correctLine(std::size_t line, const std::string& text) {
  m_form3.correctResultLine(static_cast<int>(line), fileNameText(text));
}

void ConversionJob::workbookReached(const std::string& path) {
  // The workbook becomes the current entry of the document list.
  for (int row = 0; row < m_List2->count(); ++row)
    if (fileNameBytes(m_List2->item(row)->text()) == path) {
      m_List2->setCurrentRow(row);
      return;
    }
}

void ConversionJob::addCount(std::int64_t pages) { m_form3.addCount(QString::number(pages)); }

void ConversionJob::addOutput(const std::string& path, bool written) {
  m_written.push_back(written ? path : std::string());
  m_form3.addOutput(fileNameText(path));
}

void ConversionJob::viewResults(QWidget* owner) {
  const std::string first =
      m_List2->count() > 0 ? fileNameBytes(m_List2->item(0)->text()) : std::string();
  const std::string folder = resultsFolder(m_readOptions(), first);
  if (!folder.empty()) m_services.desktop.openUrl(owner, QUrl::fromLocalFile(fileNameText(folder)));
}

void ConversionJob::openCountedPdf(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_written.size()) return;
  const std::string& pdf = m_written[static_cast<std::size_t>(row)];
  if (!pdf.empty()) m_services.desktop.openUrl(&m_form3, QUrl::fromLocalFile(fileNameText(pdf)));
}

}  // namespace edorix::convert::ui
