/*
 * Runs `edorix detect`: parses its arguments, then lists the documents below the given paths into
 * a pipeline that reads them on one thread per processor. The pipeline's callback writes one
 * record per document to standard output and names each failed reading on standard error through
 * Progress. A failed write to standard output stops further documents from being submitted. Usage
 * errors and help are settled before any document is read. The exit status combines unreadable
 * paths, failed readings and lost output.
 */
#include "cli/detect_command.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "cli/document_source.h"
#include "cli/pipeline.h"
#include "cli/progress.h"
#include "cli/records.h"
#include "platform/fields.h"
#include "platform/fs.h"

namespace edorix::cli {

namespace {

// Documents between listing and output at once: enough that every thread always has
// work while a slow document is being read, few enough that memory stays small.
constexpr std::size_t kReorderWindow = 256;
// The prefix of every line this command writes to standard error.
constexpr const char* kName = "edorix detect: ";

struct Options {
  RecordFormat format = RecordFormat::Tsv;
  std::vector<std::string> paths;
  bool help = false;
};

// The options, or the reason they are not understood.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and any argument not starting with '-' are paths. After "--", every argument is a
    // path, even "--help".
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      options.paths.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--format" || argument.starts_with("--format=")) {
      // A "--format" with nothing after it leaves the value empty, which then fails as "not ''".
      std::string value;
      if (argument != "--format") {
        value = argument.substr(std::strlen("--format="));
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (value == "tsv") {
        options.format = RecordFormat::Tsv;
      } else if (value == "json") {
        options.format = RecordFormat::Json;
      } else {
        error = "--format takes tsv or json, not '" + value + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + argument + "'";
      return std::nullopt;
    }
  }
  // With --help, no path is needed; when both are given, runDetect still shows only the help.
  if (options.paths.empty() && !options.help) {
    error = "no PATH given";
    return std::nullopt;
  }
  return options;
}

int detect(const Options& options) {
  // The progress bar is drawn only when standard error is a terminal; messages go there either
  // way.
  Progress progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1);
  const auto tell = [&progress](const std::string& path, const std::string& problem) {
    progress.message(kName + platform::escapeField(path) + ": " + problem);
  };
  std::atomic<bool> failed = false;
  std::atomic<bool> outputLost = false;
  const auto output = [&](const std::string& text) {
    // errno is read right after the failed write. Once outputLost is set, later text is dropped
    // without another message.
    if (outputLost || platform::writeAll(STDOUT_FILENO, text)) return;
    progress.message(kName + std::string("cannot write the records: ") + std::strerror(errno));
    outputLost = true;
  };

  output(recordsHeader(options.format));
  DetectPipeline pipeline(
      std::thread::hardware_concurrency(), kReorderWindow,
      [&](const std::string& document, const detect::DocumentReading& reading) {
        using Status = detect::DocumentReading::Status;
        // A folder that the search lists as a document (one named old.xls) gets no row in
        // the window either; it is no failure.
        if (reading.status != Status::Read &&
            !(reading.status == Status::NotARegularFile && reading.folder)) {
          tell(document, reading.description());
          failed = true;
        }
        // Every document gets a record, failed ones too, with whatever rows its reading has.
        output(formatRecord({document, reading.rows, reading.application, reading.appVersion},
                            options.format));
        progress.documentDone(document, reading.rows);
      });
  const SourceCounts counts =
      listDocuments(options.paths,
                    {[&](const std::string& document) {
                       // Once output is lost, no further document enters the pipeline; the false
                       // return passes that on to the listing.
                       if (outputLost) return false;
                       pipeline.submit(document);
                       return true;
                     },
                     [&progress](const std::string& folder) { progress.searching(folder); }, tell});
  // Ends the pipeline only after listDocuments has returned, so no document is submitted after it.
  // The progress summary then follows.
  pipeline.finish();
  progress.finish(counts.leftOut);
  // Any unreadable path, failed reading or lost output gives kExitUnreadable; only a run with none
  // of them gives kExitDone.
  return counts.unreadable || failed || outputLost ? kExitUnreadable : kExitDone;
}

}  // namespace

const char* detectHelp() {
  return R"(Usage: edorix detect [--format tsv|json] PATH...

Tells for every Excel and Word document among the PATHs which office suite wrote
it: the rows the Edorix window shows for it, and the values they come from.

Which documents: a folder is searched as the window's folder button searches it,
at any depth, for *.xls, then *.doc, then *.ppt (the three-letter patterns also
find .xlsx, .docx, .pptx, .xlsm, ...); a file is taken as the file dialog takes
it. Both then pass the window's type filter: a path stays when its absolute form
contains "xls", "XLS", "doc" or "DOC" (a .pptx in a folder called docs stays).

One record per document, in the order the window would list them, each written
as soon as it and those before it are known:
  path         the path, as given or as found below a folder given
  row          the window's rows for the document, joined by a line break; empty
               when it gets none (a damaged or unreadable package, a Microsoft
               version with no year); a legacy .doc or .xls: 早期版本，不判定
  application  the Application value of docProps/app.xml, empty without one
  app_version  the AppVersion value of docProps/app.xml, empty without one

Options:
  --format tsv   (the default) a header line, then one line per record, fields
                 separated by a tab; a backslash, tab, CR or LF inside a field is
                 written \\, \t, \r, \n; paths are the file system's bytes
  --format json  one JSON object per line with the same keys; a byte of a path
                 that is not UTF-8 is written \udcXX (XX its value), which
                 surrogateescape decoders turn back into that byte
  -h, --help     this text
  --             what follows is a PATH, even when it starts with "-"

Documents are read in parallel, one thread per processor, and never copied; the
window's workspace is not used. On a terminal, standard error shows the progress
(documents done, rate, current folder) and at the end the rows by count.

Exit status: 0 when everything was read; 1 when a PATH, or a folder or document
found below one, could not be read (each is named on standard error, the rest is
still detected) or the records could not be written; 2 for a usage error.
)";
}

// Parses the arguments, then shows the help or runs detect. A usage error writes the reason and a
// short usage line on standard error and reads nothing.
int runDetect(const std::vector<std::string>& arguments) {
  std::string error;
  const std::optional<Options> options = parseOptions(arguments, error);
  if (!options) {
    platform::writeAll(STDERR_FILENO, kName + error +
                                          "\nUsage: edorix detect [--format tsv|json] PATH...\n" +
                                          "Try 'edorix detect --help' for more.\n");
    return kExitUsage;
  }
  // The help goes to standard output. If it cannot be written, the exit is the same as for lost
  // records.
  if (options->help)
    return platform::writeAll(STDOUT_FILENO, detectHelp()) ? kExitDone : kExitUnreadable;
  return detect(*options);
}

}  // namespace edorix::cli
