#include "cli/convert_run.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "cli/document_source.h"
#include "convert/jobengine.h"
#include "convert/pagecount.h"
#include "platform/cups/printers.h"
#include "platform/merge.h"
#include "platform/office/libreoffice/libreoffice.h"

namespace edorix::cli {

namespace {

using convert::DocumentKind;
using convert::FailureCause;
using convert::JobProgress;

// The engine's reports turned into one record per document.
class RecordingProgress final : public JobProgress {
 public:
  // Hears of each document's record, and whether its office ended under it.
  using Done = std::function<void(DocumentRecord record, bool officeEnded)>;

  RecordingProgress(const std::vector<std::string>& documents, bool converting,
                    const std::atomic<bool>& interrupted, Done done)
      : m_documents(documents),
        m_converting(converting),
        m_interrupted(interrupted),
        m_done(std::move(done)) {}

  void walkBegins(std::size_t /*count*/) override {}
  Next documentStarts(std::size_t position, std::size_t /*count*/) override {
    if (m_interrupted) return Next::Abandon;
    m_record = DocumentRecord();
    m_record.path = m_documents[position];
    m_inDocument = true;
    m_settled = false;
    m_failed = false;
    m_officeEnded = false;
    return Next::Go;
  }
  std::size_t addResultLine(const std::string& text, bool /*keepInView*/) override {
    if (!m_inDocument) m_lastJobLine = text;
    return 0;
  }
  void correctLine(std::size_t /*line*/, const std::string& /*text*/) override {}
  void workbookReached(const std::string& /*path*/) override {}
  void addCount(std::int64_t pages) override { m_record.pages = pages; }
  void outputSettled(DocumentKind kind, FailureCause cause) override {
    m_settled = true;
    if (cause == FailureCause::None) return;
    m_failed = true;
    // An office killed while it starts leaves the document with no office at all.
    m_officeEnded =
        m_officeEnded || cause == FailureCause::OfficeEnded || cause == FailureCause::NoOffice;
    if (!m_record.cause.empty()) m_record.cause += "; ";
    m_record.cause += convert::causeText(cause, kind, m_converting, false);
  }
  void addOutput(const std::string& path, bool written) override {
    m_inDocument = false;
    if (written) m_record.output = path;
    // The job gives a name of no kind (officeDocumentKinds) no output at all.
    if (!m_settled)
      m_record.cause =
          "not a Word, Excel or PowerPoint name: it ends in none of .doc, .docx, .xls, .xlsx, "
          ".ppt, .pptx and holds none of .doc, .DOC, .xls, .XLS, .ppt, .PPT";
    m_record.ok = m_settled && !m_failed;
    m_done(std::move(m_record), m_officeEnded);
  }

  // A line the job added outside its documents: why its merge failed.
  const std::string& lastJobLine() const { return m_lastJobLine; }

 private:
  const std::vector<std::string>& m_documents;
  bool m_converting;
  const std::atomic<bool>& m_interrupted;
  Done m_done;
  DocumentRecord m_record;
  bool m_inDocument = false;
  bool m_settled = false;
  bool m_failed = false;
  bool m_officeEnded = false;
  std::string m_lastJobLine;
};

// The cause in the failure line of the merge into `mergedFile`: what stands in its "（...）".
std::string mergeCause(const std::string& line, const std::string& mergedFile) {
  const std::size_t open = line.find("不成功（", mergedFile.size());
  if (open == std::string::npos) return line;
  std::string cause = line.substr(open + std::string("不成功（").size());
  if (cause.ends_with("）")) cause.resize(cause.size() - std::string("）").size());
  return cause;
}

// The services of one office's jobs; `factory` is the worker's own office pool.
struct OfficeServices {
  explicit OfficeServices(const ConversionRun& run)
      : factory(run.automation
                    ? run.automation()
                    : platform::office::createLibreOfficeAutomation(run.office, printers)) {}

  std::shared_ptr<platform::CupsPrinters> printers = std::make_shared<platform::CupsPrinters>();
  std::unique_ptr<platform::office::AutomationFactory> factory;
  platform::TwpMergeRunner merge;

  convert::JobEngineServices engine(const ConversionRun& run) {
    return {.automation = *factory,
            .printers = *printers,
            .merge = merge,
            .paginorFolder = run.paginorFolder,
            .chinese = [] { return false; },
            .autosave = run.autosave};
  }
};

// The positions of the documents, the biggest first: a big document dealt last would keep
// one office at work long after the others have finished. Unreadable sizes count as 0.
std::vector<std::size_t> biggestFirst(const std::vector<std::string>& documents) {
  std::vector<std::uintmax_t> sizes;
  for (const std::string& document : documents) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(document, ec);
    sizes.push_back(ec ? 0 : size);
  }
  std::vector<std::size_t> order(documents.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
  return order;
}

// The engine of one job of the run: its documents' kinds from their extensions, as no type
// filter chose them.
std::unique_ptr<convert::JobEngine> newEngine(OfficeServices& services, const ConversionRun& run,
                                              JobProgress& progress) {
  auto engine = std::make_unique<convert::JobEngine>(services.engine(run), run.job, progress);
  engine->setDocumentKinds(officeDocumentKinds);
  return engine;
}

// One try of document `i` on the worker's office; nullopt when the run was interrupted
// before it started. `officeEnded` tells whether its office ended under it. No output may
// replace one of `all`, the documents of the whole run.
std::optional<DocumentRecord> tryDocument(OfficeServices& services, const ConversionRun& run,
                                          const std::shared_ptr<const convert::JobDocuments>& all,
                                          std::size_t i, bool& officeEnded) {
  const std::vector<std::string> documents{run.documents[i]};
  std::optional<DocumentRecord> record;
  RecordingProgress progress(documents, true, *run.interrupted,
                             [&](DocumentRecord done, bool ended) {
                               record = std::move(done);
                               officeEnded = ended;
                             });
  const auto engine = newEngine(services, run, progress);
  engine->setOutputPaths([&](const std::string&) { return run.outputs[i]; });
  engine->setJobDocuments(all);
  engine->run(documents);
  return record;
}

// One worker: documents in `order` from `next` until there are none or the run is
// interrupted.
void work(const ConversionRun& run, const std::shared_ptr<const convert::JobDocuments>& all,
          const std::vector<std::size_t>& order, std::atomic<std::size_t>& next) {
  OfficeServices services(run);
  for (std::size_t k = next++; k < order.size() && !*run.interrupted; k = next++) {
    const std::size_t i = order[k];
    bool officeEnded = false;
    std::optional<DocumentRecord> record = tryDocument(services, run, all, i, officeEnded);
    if (!record) return;  // interrupted before it started
    // The office layer starts a fresh office for the next try after one ended. A try the
    // interruption keeps from starting leaves the document with the first try's record.
    if (officeEnded) {
      run.retrying(run.documents[i]);
      if (auto again = tryDocument(services, run, all, i, officeEnded)) record = std::move(again);
    }
    run.report(*record);
  }
}

// A merge or printing: one job over all documents, in order, on one office.
void runAsOneJob(const ConversionRun& run) {
  OfficeServices services(run);
  RecordingProgress progress(run.documents, run.job.output.converting, *run.interrupted,
                             [&](DocumentRecord record, bool) { run.report(record); });
  const convert::JobSummary summary = newEngine(services, run, progress)->run(run.documents);
  if (run.job.mode != printopts::OutputMode::Merge || summary.abandoned || summary.stopped) return;
  DocumentRecord merged;
  merged.path = run.job.mergedFile;
  merged.ok = !summary.mergeFailed;
  if (merged.ok) {
    merged.pages = convert::GetPages(run.job.mergedFile);
    merged.output = run.job.mergedFile;
  } else {
    merged.cause = mergeCause(progress.lastJobLine(), run.job.mergedFile);
  }
  run.report(merged);
}

}  // namespace

void runConversion(const ConversionRun& run) {
  const bool ownFiles = run.job.output.converting && run.job.mode != printopts::OutputMode::Merge;
  if (!ownFiles) {
    runAsOneJob(run);
    return;
  }
  const std::vector<std::size_t> order = biggestFirst(run.documents);
  // Each document is a job of its own, but no output may replace any document of the run.
  const auto all = std::make_shared<const convert::JobDocuments>(run.documents);
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  const std::size_t count = std::min<std::size_t>(run.offices, run.documents.size());
  for (std::size_t w = 0; w < count; ++w)
    workers.emplace_back([&] { work(run, all, order, next); });
  for (std::thread& worker : workers) worker.join();
}

}  // namespace edorix::cli
