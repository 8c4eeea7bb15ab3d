#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/autosave.h"
#include "convert/documentoutput.h"
#include "convert/outcome.h"
#include "convert/outputpaths.h"
#include "platform/office/automation.h"
#include "printopts/joboptions.h"

namespace edorix::platform {
class MergeRunner;
class Printers;
}  // namespace edorix::platform

// The conversion job without its window: the walk over the documents with one Excel and
// one Word for the whole job, each document's output with its result lines, page count
// and output path, the merge, and the end of the offices. Where the job reports and
// pauses is a small interface, so that the window and a command line drive the same job.
namespace edorix::convert {

// What the engine works with besides its options; all of it must outlive the engine.
struct JobEngineServices {
  platform::office::AutomationFactory& automation;
  platform::Printers& printers;
  platform::MergeRunner& merge;
  std::string paginorFolder;      // merged files, and the autosave folder inside
  std::function<bool()> chinese;  // the interface language at the moment a text is made
  // A merge: the folders its claim checked and holds open; the PDFs are gathered, listed,
  // merged and deleted in these. Without them the job opens the folders itself as it starts.
  const AutosaveFolders* autosave = nullptr;
};

// What became of a whole job.
struct JobSummary {
  std::size_t documents = 0;         // documents in the job
  std::size_t failed = 0;            // documents with an output that did not succeed
  bool mergeFailed = false;          // a merge was due and did not succeed
  bool stopped = false;              // the user stopped the job before a document
  bool abandoned = false;            // the job was ended at once (the program closes)
  std::vector<std::int64_t> counts;  // converting: each walked document's pages
};

// How a job reports and where it pauses.
class JobProgress {
 public:
  enum class Next {
    Go,       // output the document
    Stop,     // end the job before it; the merge is skipped
    Abandon,  // end the job at once; nothing more is reported
  };
  virtual ~JobProgress() = default;
  // The offices have been asked for and the walk over `count` documents begins.
  virtual void walkBegins(std::size_t count) = 0;
  // Document `position` (from 0) of `count` is next.
  virtual Next documentStarts(std::size_t position, std::size_t count) = 0;
  // Adds a result line, selected when `keepInView`; returns its number for correctLine.
  virtual std::size_t addResultLine(const std::string& text, bool keepInView) = 0;
  // Replaces the text of result line `line`.
  virtual void correctLine(std::size_t line, const std::string& text) = 0;
  // The workbook at `path` has its result line (open or not): it becomes the current
  // document.
  virtual void workbookReached(const std::string& path) = 0;
  // Converting: the page count of the document just output (0 when no PDF was written).
  virtual void addCount(std::int64_t pages) = 0;
  // The output path of the document just output; `written` when this job wrote it.
  virtual void addOutput(const std::string& path, bool written) = 0;
  // One output of the document just output (there is one per kind it passes) is settled:
  // None when it succeeded, otherwise why not. Reported after its line is corrected.
  virtual void outputSettled(DocumentKind /*kind*/, FailureCause /*cause*/) {}
};

class JobEngine {
 public:
  JobEngine(JobEngineServices services, printopts::JobOptions options, JobProgress& progress);
  ~JobEngine();
  JobEngine(const JobEngine&) = delete;
  JobEngine& operator=(const JobEngine&) = delete;

  // Outputs `documents` in order and ends the offices; a merge follows unless stopped.
  JobSummary run(const std::vector<std::string>& documents);
  // Lets `choose` replace the output path the job would give a document (its argument),
  // so that a caller that runs several jobs can keep their outputs apart; called once per
  // document before its output. Without it the job's own paths are used.
  void setOutputPaths(std::function<std::string(const std::string& proposed)> choose);
  // Lets `kinds` tell which outputs a document gets (its argument is the document's path),
  // for a caller whose documents passed no type filter. Without it the window's test
  // (documentKinds) decides.
  void setDocumentKinds(std::function<DocumentKinds(const std::string& path)> kinds);
  // Lets the job tell outputs that would replace a document by `documents`, for a caller
  // that runs the documents of one run as several jobs. Without it the job's own documents
  // are the ones no output may replace.
  void setJobDocuments(std::shared_ptr<const JobDocuments> documents);

 private:
  // One document's outputs; true when every one of them succeeded.
  bool outputDocument(const std::string& path, std::size_t position, std::size_t count);
  // Why the chosen printer cannot print now; None when it can.
  FailureCause printerProblem() const;
  // Why no PDF may be written at `output`; None when it may.
  FailureCause outputProblem(const std::string& output) const;
  // Merges the gathered PDFs and copies the result to the merged file's place; false
  // (with a result line saying why) when there was nothing to merge or a step failed.
  bool merge();
  // Adds the line of a merge that failed for `cause`; false.
  bool mergeFails(FailureCause cause, const std::string& detail);
  // The folders a merge gathers in, held for the whole job; null when they cannot be had.
  const AutosaveFolders* mergeFolders() const;
  void endOffices();
  std::string line(const std::string& path, DocumentKind kind, FailureCause cause) const;

  JobEngineServices m_services;
  printopts::JobOptions m_options;
  JobProgress& m_progress;
  std::string m_autosaveFolder;
  std::unique_ptr<platform::office::ExcelApplication> m_excel;
  std::unique_ptr<platform::office::WordApplication> m_word;
  platform::office::CallResult m_excelStart;  // why there is no m_excel
  platform::office::CallResult m_wordStart;   // why there is no m_word
  std::vector<std::int64_t> m_counts;
  std::function<std::string(const std::string&)> m_chooseOutput;
  std::function<DocumentKinds(const std::string&)> m_kinds;
  std::shared_ptr<const JobDocuments> m_givenDocuments;  // setJobDocuments
  std::shared_ptr<const JobDocuments> m_documents;       // of the run: no output replaces one
  AutosaveFolders m_ownFolders;  // a merge's folders when the caller gave none
};

}  // namespace edorix::convert
