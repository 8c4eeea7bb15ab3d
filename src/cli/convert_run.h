#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/autosave.h"
#include "platform/office/automation.h"
#include "platform/office/settings.h"
#include "printopts/joboptions.h"

// The work of `edorix convert`: the window's JobEngine over the documents, on one office
// or on several in parallel, each document's outcome as a record.
namespace edorix::cli {

// What became of one document (or of the merge, under the merged file's name).
struct DocumentRecord {
  std::string path;
  bool ok = false;
  std::optional<std::int64_t> pages;  // converting: the pages of the PDF written (0: none)
  std::string output;                 // the file written; "" when none was
  std::string cause;                  // why not, in the window's English words; "" when ok
};

struct ConversionRun {
  printopts::JobOptions job;
  std::vector<std::string> documents;
  std::vector<std::string> outputs;  // each document's output path (planOutputs)
  std::string paginorFolder;         // a merge's autosave folder is in here, claimed
  const convert::AutosaveFolders* autosave = nullptr;  // a merge: the claim's folders, held
  platform::office::OfficeSettings office;
  unsigned offices = 1;  // converting to PDF files: the offices working in parallel
  // Makes the office pool of each worker (or of the one job); when empty, LibreOffice with
  // the settings `office`.
  std::function<std::unique_ptr<platform::office::AutomationFactory>()> automation;
  const std::atomic<bool>* interrupted = nullptr;  // no document starts once it holds
  // Hears of each record as soon as it is known, from any thread, one at a time.
  std::function<void(const DocumentRecord&)> report;
  // Hears of a document tried once more because its office ended under it.
  std::function<void(const std::string& document)> retrying;
};

// Runs the conversion; returns once every office has ended. Converting to PDF files, the
// documents go to `offices` workers, biggest file first, each with an office (and profile)
// of its own that stays up between its documents; a document whose office ended under it
// is tried once more on a fresh office. A merge or printing runs as one job on one office,
// in the order given; a merge adds a record for the merged file. A document's kind is told
// by officeDocumentKinds; one of no kind fails with that cause. No output may replace a
// document of the run: such a document fails, and a merged file that would replace one
// fails the merge before anything is converted (its record only). Documents not started
// before an interruption get no record; one whose second try it kept from starting keeps
// the failed record of its first.
void runConversion(const ConversionRun& run);

}  // namespace edorix::cli
