#include "convert/jobengine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "convert/autosave.h"
#include "convert/documentoutput.h"
#include "convert/outputpaths.h"
#include "convert/pagecount.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/merge.h"
#include "platform/printers.h"
#include "printopts/outputmodes.h"

namespace edorix::convert {

JobEngine::JobEngine(JobEngineServices services, printopts::JobOptions options,
                     JobProgress& progress)
    : m_services(std::move(services)),
      m_options(std::move(options)),
      m_progress(progress),
      m_autosaveFolder(autosaveFolder(m_services.paginorFolder)) {}

JobEngine::~JobEngine() { endOffices(); }

JobSummary JobEngine::run(const std::vector<std::string>& documents) {
  const std::size_t n = documents.size();
  JobSummary summary;
  summary.documents = n;
  m_documents = m_givenDocuments ? m_givenDocuments : std::make_shared<JobDocuments>(documents);
  const bool merging = m_options.mode == OutputMode::Merge;
  // A merged file that would take the place of a document stops the job before anything is
  // converted: no office is asked for.
  if (merging && m_options.output.converting && !m_options.mergedFile.empty() &&
      m_documents->wouldReplace(m_options.mergedFile)) {
    summary.mergeFailed = true;
    mergeFails(FailureCause::OutputIsDocument, {});
    return summary;
  }
  m_ownFolders = {};
  if (merging && !m_services.autosave)
    openAutosaveFolders(m_services.paginorFolder, false, m_ownFolders);
  // One Excel and one Word for the whole job; a merge gathers into a fresh autosave
  // folder, made on the first run.
  auto excel = m_services.automation.createExcel();
  m_excelStart = excel.call;
  if (excel.ok() && excel.value) {
    m_excel = std::move(excel.value);
    platform::skipFailure(platform::LogCategory::Job, "hiding Excel", m_excel->setVisible(false));
  }
  // The merge's folder was claimed, and made where missing, before the job started.
  if (const AutosaveFolders* folders = merging ? mergeFolders() : nullptr)
    ClearAutosaveFolder(folders->autosave.get());
  m_progress.walkBegins(n);
  auto word = m_services.automation.createWord();
  m_wordStart = word.call;
  if (word.ok() && word.value) m_word = std::move(word.value);

  m_counts.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const JobProgress::Next next = m_progress.documentStarts(i, n);
    if (next == JobProgress::Next::Abandon) {
      endOffices();
      summary.abandoned = true;
      return summary;
    }
    if (next == JobProgress::Next::Stop) {
      summary.stopped = true;
      break;
    }
    if (!outputDocument(documents[i], i, n)) ++summary.failed;
  }
  summary.mergeFailed = !summary.stopped && merging && !merge();
  endOffices();
  summary.counts = m_counts;
  return summary;
}

void JobEngine::setOutputPaths(std::function<std::string(const std::string& proposed)> choose) {
  m_chooseOutput = std::move(choose);
}

void JobEngine::setDocumentKinds(std::function<DocumentKinds(const std::string& path)> kinds) {
  m_kinds = std::move(kinds);
}

void JobEngine::setJobDocuments(std::shared_ptr<const JobDocuments> documents) {
  m_givenDocuments = std::move(documents);
}

const AutosaveFolders* JobEngine::mergeFolders() const {
  const AutosaveFolders* folders = m_services.autosave ? m_services.autosave : &m_ownFolders;
  return *folders ? folders : nullptr;
}

std::string JobEngine::line(const std::string& path, DocumentKind kind, FailureCause cause) const {
  return resultLine(path, kind, m_options.output.converting, cause, m_services.chinese());
}

FailureCause JobEngine::printerProblem() const {
  const std::vector<std::string> installed = m_services.printers.installed();
  if (installed.empty()) return FailureCause::NoPrinter;
  if (std::find(installed.begin(), installed.end(), m_options.printer) == installed.end())
    return FailureCause::PrinterMissing;
  // The office prints on the default printer: on any other, the document would come
  // out somewhere the user did not choose.
  if (m_services.printers.defaultPrinter() != m_options.printer)
    return FailureCause::PrinterNotDefault;
  return FailureCause::None;
}

FailureCause JobEngine::outputProblem(const std::string& output) const {
  if (output.empty()) return FailureCause::None;
  if (m_documents->wouldReplace(output)) return FailureCause::OutputIsDocument;
  // A merge writes only into the autosave folder its check opened.
  if (m_options.mode == OutputMode::Merge && !mergeFolders()) return FailureCause::FolderMissing;
  return FailureCause::None;
}

bool JobEngine::outputDocument(const std::string& path, std::size_t position, std::size_t count) {
  const bool converting = m_options.output.converting;
  const DocumentKinds kinds = m_kinds ? m_kinds(path) : documentKinds(path);
  std::string output =
      outputPath(m_options.mode, path, position, count, m_options.pdfFolder, m_autosaveFolder);
  if (m_chooseOutput) output = m_chooseOutput(output);
  // Where the office writes the PDF: a merge's goes into the autosave folder held since the
  // check, whatever stands at its path by now.
  const AutosaveFolders* folders =
      m_options.mode == OutputMode::Merge && converting ? mergeFolders() : nullptr;
  const std::string target = folders ? platform::reachedThrough(output, folders->held()) : output;
  // Checked before every document: an output that would replace a document, or a printer
  // removed since the job started, fails the document before the office is asked.
  const FailureCause before = converting ? outputProblem(output) : printerProblem();
  // A document that passes no type test gets no output at all, which is no success.
  bool succeeded = kinds.word || kinds.powerPoint || kinds.excel;
  bool wrote = false;
  const auto settle = [&](std::size_t lineNumber, DocumentKind kind, FailureCause cause) {
    m_progress.correctLine(lineNumber, line(path, kind, cause));
    m_progress.outputSettled(kind, cause);
    if (cause == FailureCause::None)
      wrote = true;
    else
      succeeded = false;
  };

  if (kinds.word) {
    // The line stands before the document opens and is corrected when it fails.
    const std::size_t lineNumber =
        m_progress.addResultLine(line(path, DocumentKind::Word, FailureCause::None), true);
    const FailureCause cause = before != FailureCause::None ? before
                               : m_word ? outputWordDocument(*m_word, path, target, converting)
                                        : causeOf(m_wordStart, true);
    settle(lineNumber, DocumentKind::Word, cause);
  }
  if (kinds.powerPoint) {
    const std::size_t lineNumber =
        m_progress.addResultLine(line(path, DocumentKind::PowerPoint, FailureCause::None), false);
    const FailureCause cause =
        before != FailureCause::None
            ? before
            : outputPresentation(m_services.automation, path, target, converting);
    settle(lineNumber, DocumentKind::PowerPoint, cause);
  }
  if (kinds.excel) {
    // The line appears, and the workbook becomes the current document, as soon as the
    // workbook is open; the outcome corrects the line afterwards.
    std::optional<std::size_t> lineNumber;
    const auto opened = [&] {
      lineNumber =
          m_progress.addResultLine(line(path, DocumentKind::Excel, FailureCause::None), true);
      m_progress.workbookReached(path);
    };
    const FailureCause cause =
        before != FailureCause::None ? before
        : m_excel ? outputWorkbook(*m_excel, path, target, m_options.output, opened)
                  : causeOf(m_excelStart, true);
    if (!lineNumber) opened();
    settle(*lineNumber, DocumentKind::Excel, cause);
  }
  if (converting) {
    // Only a PDF this job wrote is counted: an old file at the output path stays as it
    // was and counts nothing.
    m_counts.push_back(wrote ? GetPages(target) : 0);
    m_progress.addCount(m_counts.back());
  }
  m_progress.addOutput(output, wrote);
  return succeeded;
}

bool JobEngine::mergeFails(FailureCause cause, const std::string& detail) {
  m_progress.addResultLine(
      mergeFailureLine(m_options.mergedFile, cause, detail, m_services.chinese()), true);
  return false;
}

bool JobEngine::merge() {
  const std::string& copy = m_options.mergedFile;
  // The PDFs are listed, read and merged in the folders held since the check; a link put at
  // their paths meanwhile is never followed.
  const AutosaveFolders* folders = mergeFolders();
  if (!folders)
    return m_options.output.converting ? mergeFails(FailureCause::FolderMissing, {}) : true;
  const std::vector<platform::HeldFolder> held = folders->held();
  const std::vector<std::string> inputs = mergeList(folders->autosave.get(), folders->autosavePath);
  // Printing writes nothing here itself: only what another program, such as a PDF printer,
  // saved in the autosave folder is merged then, and with nothing there (a physical
  // printer) no merge was asked for.
  if (inputs.empty() && !m_options.output.converting) return true;
  if (inputs.empty()) return mergeFails(FailureCause::NoPdfToMerge, {});
  if (m_documents->wouldReplace(copy)) return mergeFails(FailureCause::OutputIsDocument, {});
  int error = 0;
  const std::string target = reserveMergedFile(folders->paginor.get(), folders->paginorPath,
                                               printopts::mergeStampAt(std::time(nullptr)), &error);
  if (target.empty()) return mergeFails(causeOfWriteError(error), {});
  if (const platform::MergeResult merged = m_services.merge.run(inputs, target, held);
      !merged.ok()) {
    // The empty name taken for it; the tool leaves nothing half-made. The merge's failure
    // is what the user hears of, a name left behind is only logged.
    const std::string name = platform::GetFileNamePart(target);
    if (::unlinkat(folders->paginor.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
      platform::logSkipped(platform::LogCategory::Job, "removing the name reserved for the merge",
                           target + ": " + std::strerror(errno));
    }
    return mergeFails(FailureCause::MergeToolFailed, merged.message);
  }
  // The copy replaces an earlier file of that name only once it is whole. The merged file
  // is read in the folder held; the copy's folder is the one the user chose.
  if (const platform::FileResult copied =
          platform::copyIntoPlace(platform::reachedThrough(target, held), copy);
      !copied.ok())
    return mergeFails(causeOfWriteError(copied.systemError), {});
  return true;
}

void JobEngine::endOffices() {
  // The job's outcome is settled by now: hiding and quitting only tidy up.
  using platform::LogCategory;
  if (m_excel) {
    platform::skipFailure(LogCategory::Job, "hiding Excel", m_excel->setVisible(false));
    platform::skipFailure(LogCategory::Job, "quitting Excel", m_excel->quit());
  }
  if (m_word) {
    platform::skipFailure(LogCategory::Job, "hiding Word", m_word->setVisible(false));
    platform::skipFailure(LogCategory::Job, "quitting Word", m_word->quit());
  }
  m_excel.reset();
  m_word.reset();
}

}  // namespace edorix::convert
