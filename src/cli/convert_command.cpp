#include "cli/convert_command.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "cli/convert_options.h"
#include "cli/convert_plan.h"
#include "cli/convert_report.h"
#include "cli/convert_run.h"
#include "cli/document_source.h"
#include "convert/autosave.h"
#include "platform/cups/printers.h"
#include "platform/fields.h"
#include "platform/fs.h"
#include "platform/office/settings.h"
#include "platform/paths.h"

namespace edorix::cli {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr const char* kName = "edorix convert: ";

// The signal that interrupted the run; 0 while none has.
std::atomic<int> g_signal = 0;
std::atomic<bool> g_interrupted = false;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The first SIGINT or SIGTERM lets the documents in progress end and the offices be ended
// in order; a second ends the program at once (the offices die with it).
void onSignal(int signal) {
  if (g_signal.exchange(signal) != 0) _exit(128 + signal);
  g_interrupted = true;
  constexpr char kText[] =
      "\nedorix convert: interrupted; ending the offices once the documents in progress are "
      "done (again to end at once)\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
}

void catchSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int usage(const std::string& problem) {
  platform::writeAll(STDERR_FILENO, kName + problem +
                                        "\nUsage: edorix convert [OPTION]... FILE|FOLDER...\n"
                                        "Try 'edorix convert --help' for more.\n");
  return kExitUsage;
}

// Why a merge cannot claim the autosave folder of `paginorFolder`; "" when it has it.
std::string refusal(const convert::AutosaveClaim& claim) {
  using Status = convert::AutosaveCheck::Status;
  const convert::AutosaveCheck& check = claim.check;
  if (check.status == Status::LinkAt)
    return check.path + " is a link; nothing is merged through it";
  if (check.status != Status::Ok)
    return "cannot use " + check.path + ": " +
           (check.error != 0 ? std::strerror(check.error) : "not a folder");
  if (claim.busy || !claim.lock) return "another job is merging in " + check.path;
  return {};
}

int convert(ConvertOptions options) {
  catchSignals();
  std::vector<DocumentRecord> unreadable;
  std::vector<std::string> documents;
  listOfficeDocuments(
      options.paths,
      {[&](const std::string& document) {
         documents.push_back(document);
         return !g_interrupted;
       },
       {},
       [&](const std::string& path, const std::string& problem) {
         unreadable.push_back(
             {.path = path, .ok = false, .pages = {}, .output = {}, .cause = problem});
       }});
  ConversionReport report(options.format, documents.size() + unreadable.size(),
                          ::isatty(STDERR_FILENO) == 1);
  for (const DocumentRecord& record : unreadable) report.add(record);

  const unsigned offices = options.jobs != 0 ? options.jobs : defaultJobs();
  ConversionRun run{
      .job = options.job,
      .documents = std::move(documents),
      .outputs = {},
      .paginorFolder = platform::paginorFolder(),
      .autosave = nullptr,
      .office = platform::office::OfficeSettings::forPrograms(static_cast<int>(offices)),
      .offices = offices,
      .automation = {},
      .interrupted = &g_interrupted,
      .report = [&](const DocumentRecord& record) { report.add(record); },
      .retrying =
          [&](const std::string& document) {
            report.message(kName + platform::escapeField(document) +
                           ": the office ended under it; trying it on a fresh office");
          }};
  // The claim is held until the merge is done: another job would empty the folder.
  convert::AutosaveClaim claim;
  if (run.job.mode == printopts::OutputMode::Merge && !run.documents.empty()) {
    claim = convert::claimAutosaveFolder(run.paginorFolder);
    if (const std::string problem = refusal(claim); !problem.empty()) {
      report.message(kName + platform::escapeField(problem));
      report.finish();
      return kExitFailed;
    }
    run.autosave = &claim.folders;
  }
  if (!run.job.output.converting && run.job.printer.empty())
    run.job.printer = platform::CupsPrinters().defaultPrinter();
  run.outputs = planOutputs(run.job, run.documents, convert::autosaveFolder(run.paginorFolder));
  if (!run.documents.empty()) runConversion(run);
  report.finish();
  if (const int signal = g_signal; signal != 0) return 128 + signal;
  return report.anyFailed() ? kExitFailed : kExitDone;
}

}  // namespace

const char* convertHelp() {
  return R"help(Usage: edorix convert [OPTION]... FILE|FOLDER...

Converts Word, Excel and PowerPoint documents to PDF (or prints them) with the
conversion job of the Edorix window, on hidden LibreOffice offices.

Which documents: a FILE is taken as given; a FOLDER is searched at any depth for
names ending in .doc, .docx, .xls, .xlsx, .ppt or .pptx in any letter case. Such
an ending tells the document's kind (Report.Docx is a Word document, whatever its
folders are called); any other name is told as the window tells it, by ".doc"/".DOC",
".xls"/".XLS" or ".ppt"/".PPT" in its path, and fails when it holds none.

Output (one of):
  --beside            (the default) each PDF beside its document: a.docx -> a.pdf
  --out DIR           each PDF in DIR, named after its document
  --merge FILE.pdf    all PDFs merged into FILE.pdf, in the order given (through
                      the autosave folder in ~/paginor, which one job at a time may use)
  --print[=PRINTER]   print on PRINTER (the default printer when none is named);
                      the printer must be the default one, as in the window
Two documents of one run never write the same file: a later one whose PDF would
have the path of an earlier one gets "name (2).pdf" ("(3)", ...) instead, shown in
its record. A PDF that already existed at an output path is replaced, but a document
of the run never is: a document whose PDF would take the place of one (its own
name, say letter.pdf in a folder Proposal.docs) fails, and --merge naming one of
the documents converts nothing and fails the merged file's record.

Workbooks:
  --sheets all                  (the default) every sheet
  --sheet-names A,B             the sheets with these names
  --sheet-positions 1,3         the sheets at these positions (from 1)
  --paper A0|A1|A2|A3|A4|A5     the paper (A4 when not given)
  --orientation default|landscape|portrait   (default: as the workbook has it)
  --fit width|page              fit each sheet to one page wide, or to one page
  --area auto|all|print         print areas respected (auto), the whole sheets, or
                                the print areas only

Running:
  --jobs N        N offices convert in parallel (1 to 64), each with its own
                  private profile, documents dealt to whichever is free; default:
                  three for every four processors, but no more than the available
                  memory holds at about 400 MB per office, and 8 at most. A merge
                  and printing use one office, in the order given.
  --format tsv    (the default) a header line, then one line per document,
                  fields separated by a tab; \\, \t, \r, \n inside a field
  --format json   one JSON object per line with the same keys
  -h, --help      this text
  --              what follows is a FILE or FOLDER, even when it starts with "-"

One record per document, written as soon as it is known (with several offices,
in the order they finish): path; status ok or failed; pages (of the PDF written,
empty when printing); output (the file written, empty when none was); cause (why
it failed, as the window's result list says it in English). A merge adds a record
for the merged file. A path that does not exist gets a failed record.

An office that ends or stops answering under a document is replaced by a fresh
one and the document is tried once more; one that fails twice so gets the cause
"the office ended or stopped answering". On SIGINT or SIGTERM the documents in
progress are finished and every office is ended; a second signal ends at once.
On a terminal, standard error shows a progress bar with the time left.

Exit status: 0 when every document succeeded; 1 when one failed (or the merge
did, or the records could not be written); 2 for a usage error; 128 + the signal
when interrupted.
)help";
}

int runConvert(const std::vector<std::string>& arguments) {
  std::string error;
  std::optional<ConvertOptions> options = parseConvertOptions(arguments, error);
  if (!options) return usage(error);
  if (options->help)
    return platform::writeAll(STDOUT_FILENO, convertHelp()) ? kExitDone : kExitFailed;
  return convert(std::move(*options));
}

}  // namespace edorix::cli
