#include "cli/convert_run.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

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
    // The job gives a name that passes none of its type tests no output at all.
    if (!m_settled) m_record.cause = "the name holds none of .doc, .DOC, .xls, .XLS, .ppt, .PPT";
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
  explicit OfficeServices(const platform::office::OfficeSettings& settings)
      : factory(platform::office::createLibreOfficeAutomation(settings)) {}

  std::unique_ptr<platform::office::AutomationFactory> factory;
  platform::CupsPrinters printers;
  platform::TwpMergeRunner merge;

  convert::JobEngineServices engine(const std::string& paginorFolder) {
    return {.automation = *factory,
            .printers = printers,
            .merge = merge,
            .paginorFolder = paginorFolder,
            .chinese = [] { return false; }};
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

// One worker: documents in `order` from `next` until there are none or the run is
// interrupted.
void work(const ConversionRun& run, const std::vector<std::size_t>& order,
          std::atomic<std::size_t>& next) {
  OfficeServices services(run.office);
  for (std::size_t k = next++; k < order.size() && !*run.interrupted; k = next++) {
    const std::size_t i = order[k];
    const std::vector<std::string> documents{run.documents[i]};
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::optional<DocumentRecord> record;
      bool officeEnded = false;
      RecordingProgress progress(documents, true, *run.interrupted,
                                 [&](DocumentRecord done, bool ended) {
                                   record = std::move(done);
                                   officeEnded = ended;
                                 });
      convert::JobEngine engine(services.engine(run.paginorFolder), run.job, progress);
      engine.setOutputPaths([&](const std::string&) { return run.outputs[i]; });
      engine.run(documents);
      if (!record) return;  // interrupted before it started
      // The office layer starts a fresh office for the next document after one ended.
      if (officeEnded && attempt == 0) {
        run.retrying(run.documents[i]);
        continue;
      }
      run.report(*record);
      break;
    }
  }
}

// A merge or printing: one job over all documents, in order, on one office.
void runAsOneJob(const ConversionRun& run) {
  OfficeServices services(run.office);
  RecordingProgress progress(run.documents, run.job.output.converting, *run.interrupted,
                             [&](DocumentRecord record, bool) { run.report(record); });
  convert::JobEngine engine(services.engine(run.paginorFolder), run.job, progress);
  const convert::JobSummary summary = engine.run(run.documents);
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
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  const std::size_t count = std::min<std::size_t>(run.offices, run.documents.size());
  for (std::size_t w = 0; w < count; ++w) workers.emplace_back([&] { work(run, order, next); });
  for (std::thread& worker : workers) worker.join();
}

}  // namespace edorix::cli
