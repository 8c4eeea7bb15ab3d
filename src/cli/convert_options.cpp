#include "cli/convert_options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "printopts/pagesetup.h"

namespace edorix::cli {

namespace {

using printopts::OutputMode;

constexpr std::uint64_t kOfficeMemoryKb = 400 * 1024;
constexpr unsigned kMostOffices = 8;
// The most offices --jobs accepts: each is a whole office suite in memory.
constexpr unsigned kJobsLimit = 64;
// The highest sheet position the panel's list offers.
constexpr unsigned kHighestPosition = 255;

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
  if (!text.empty() && text.back() == ',') items.emplace_back();
  return items;
}

std::optional<unsigned> number(const std::string& text, unsigned highest) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > highest)
    return std::nullopt;
  return value;
}

std::string absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::vector<char> buffer(4096);
  if (!::getcwd(buffer.data(), buffer.size())) return path;
  return std::string(buffer.data()) + "/" + path;
}

bool endsWithPdf(const std::string& path) {
  if (path.size() < 4 || path.ends_with("/.pdf")) return false;
  std::string end = path.substr(path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(), ::tolower);
  return end == ".pdf" && path.size() > 4;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : m_arguments(arguments) {}

  std::optional<ConvertOptions> parse(std::string& error) {
    bool optionsEnded = false;
    for (m_at = 0; m_at < m_arguments.size() && m_error.empty(); ++m_at) {
      const std::string& argument = m_arguments[m_at];
      if (optionsEnded || argument == "-" || !argument.starts_with('-'))
        m_options.paths.push_back(argument);
      else if (argument == "--")
        optionsEnded = true;
      else
        option(argument);
    }
    if (m_error.empty() && m_options.paths.empty() && !m_options.help)
      m_error = "no FILE or FOLDER given";
    if (!m_error.empty()) {
      error = m_error;
      return std::nullopt;
    }
    return m_options;
  }

 private:
  // The value of option `name`: after "=" in the same argument or the next argument.
  std::optional<std::string> value(const std::string& argument, const std::string& name) {
    if (argument == name) {
      if (m_at + 1 < m_arguments.size()) return m_arguments[++m_at];
      m_error = name + " needs a value";
      return std::nullopt;
    }
    return argument.substr(name.size() + 1);
  }

  static bool named(const std::string& argument, const std::string& name) {
    return argument == name || argument.starts_with(name + "=");
  }

  void mode(OutputMode mode, const std::string& name) {
    if (m_modeGiven && m_options.job.mode != mode)
      m_error = name + " cannot go with another of --beside, --out, --merge, --print";
    m_modeGiven = true;
    m_options.job.mode = mode;
  }

  void option(const std::string& argument) {
    printopts::JobOptions& job = m_options.job;
    printopts::OutputOptions& out = job.output;
    if (argument == "-h" || argument == "--help") {
      m_options.help = true;
    } else if (argument == "--beside") {
      mode(OutputMode::BesideSource, argument);
    } else if (argument == "--print" || argument.starts_with("--print=")) {
      mode(OutputMode::Printer, "--print");
      out.converting = false;
      if (argument != "--print") job.printer = argument.substr(std::string("--print=").size());
    } else if (named(argument, "--out")) {
      if (const auto folder = value(argument, "--out")) {
        mode(OutputMode::ChosenFolder, "--out");
        if (folder->empty()) m_error = "--out needs a folder";
        job.pdfFolder = *folder;
      }
    } else if (named(argument, "--merge")) {
      if (const auto file = value(argument, "--merge")) {
        mode(OutputMode::Merge, "--merge");
        if (!endsWithPdf(*file)) m_error = "--merge takes a file name ending in .pdf";
        job.mergedFile = absolute(*file);
        job.mergedFolder = job.mergedFile.substr(0, job.mergedFile.rfind('/') + 1);
      }
    } else if (named(argument, "--sheets")) {
      if (const auto text = value(argument, "--sheets")) {
        if (*text != "all") m_error = "--sheets takes all, not '" + *text + "'";
        out.sheetMode = printopts::SheetMode::All;
      }
    } else if (named(argument, "--sheet-names")) {
      if (const auto text = value(argument, "--sheet-names")) sheetNames(*text);
    } else if (named(argument, "--sheet-positions")) {
      if (const auto text = value(argument, "--sheet-positions")) sheetPositions(*text);
    } else {
      pageOption(argument);
    }
  }

  void sheetNames(const std::string& text) {
    printopts::OutputOptions& out = m_options.job.output;
    out.sheetMode = printopts::SheetMode::ByName;
    m_options.job.worksheetTab = printopts::WorksheetTab::ByName;
    out.chosenNames.clear();
    for (const std::string& name : splitList(text)) {
      if (name.empty()) m_error = "--sheet-names takes sheet names separated by commas";
      // The panel's list holds a name at most once.
      if (std::find(out.chosenNames.begin(), out.chosenNames.end(), name) == out.chosenNames.end())
        out.chosenNames.push_back(name);
    }
    if (out.chosenNames.empty()) m_error = "--sheet-names takes sheet names separated by commas";
  }

  void sheetPositions(const std::string& text) {
    printopts::OutputOptions& out = m_options.job.output;
    out.sheetMode = printopts::SheetMode::ByPosition;
    m_options.job.worksheetTab = printopts::WorksheetTab::ByPosition;
    out.chosenPositions.clear();
    for (const std::string& item : splitList(text)) {
      const std::optional<unsigned> position = number(item, kHighestPosition);
      if (!position) {
        m_error = "--sheet-positions takes positions from 1 to 255 separated by commas, not '" +
                  text + "'";
        return;
      }
      if (out.chosenPositions.size() < *position) out.chosenPositions.resize(*position, false);
      out.chosenPositions[*position - 1] = true;
    }
    if (out.chosenPositions.empty()) m_error = "--sheet-positions takes at least one position";
  }

  void pageOption(const std::string& argument) {
    printopts::OutputOptions& out = m_options.job.output;
    if (named(argument, "--paper")) {
      const auto text = value(argument, "--paper");
      if (!text) return;
      if (std::find_if(printopts::kPaperTexts.begin(), printopts::kPaperTexts.end(),
                       [&](const char* paper) { return *text == paper; }) ==
          printopts::kPaperTexts.end())
        m_error = "--paper takes A0, A1, A2, A3, A4 or A5, not '" + *text + "'";
      out.paperCode = printopts::paperCode(*text);
    } else if (named(argument, "--orientation")) {
      const auto text = value(argument, "--orientation");
      if (!text) return;
      const char* const* entries = printopts::kOrientationTexts.data();
      const char* entry = *text == "default"     ? entries[0]
                          : *text == "landscape" ? entries[1]
                          : *text == "portrait"  ? entries[2]
                                                 : nullptr;
      if (!entry)
        m_error = "--orientation takes default, landscape or portrait, not '" + *text + "'";
      out.orientationCode = entry ? printopts::orientationCode(entry) : 0;
    } else if (named(argument, "--fit")) {
      const auto text = value(argument, "--fit");
      if (!text) return;
      out.fitOnePageWide = *text == "width";
      out.fitOnePage = *text == "page";
      if (!out.fitOnePageWide && !out.fitOnePage)
        m_error = "--fit takes width or page, not '" + *text + "'";
    } else if (named(argument, "--area")) {
      const auto text = value(argument, "--area");
      if (!text) return;
      if (*text == "auto")
        out.area = printopts::ExcelArea::Auto;
      else if (*text == "all")
        out.area = printopts::ExcelArea::All;
      else if (*text == "print")
        out.area = printopts::ExcelArea::PrintArea;
      else
        m_error = "--area takes auto, all or print, not '" + *text + "'";
    } else {
      otherOption(argument);
    }
  }

  void otherOption(const std::string& argument) {
    if (named(argument, "--format")) {
      const auto text = value(argument, "--format");
      if (!text) return;
      if (*text == "tsv")
        m_options.format = RecordFormat::Tsv;
      else if (*text == "json")
        m_options.format = RecordFormat::Json;
      else
        m_error = "--format takes tsv or json, not '" + *text + "'";
    } else if (named(argument, "--jobs")) {
      const auto text = value(argument, "--jobs");
      if (!text) return;
      const std::optional<unsigned> jobs = number(*text, kJobsLimit);
      if (!jobs) m_error = "--jobs takes a number from 1 to 64, not '" + *text + "'";
      m_options.jobs = jobs.value_or(0);
    } else {
      m_error = "unknown option '" + argument + "'";
    }
  }

  const std::vector<std::string>& m_arguments;
  std::size_t m_at = 0;
  ConvertOptions m_options;
  bool m_modeGiven = false;
  std::string m_error;
};

}  // namespace

std::optional<ConvertOptions> parseConvertOptions(const std::vector<std::string>& arguments,
                                                  std::string& error) {
  Parser parser(arguments);
  std::optional<ConvertOptions> options = parser.parse(error);
  // The panel starts with A4 in its paper box.
  if (options && options->job.output.paperCode == 0)
    options->job.output.paperCode = printopts::paperCode(printopts::kStartPaperText);
  return options;
}

unsigned defaultJobs() {
  const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
  const unsigned byProcessors = (3 * processors + 3) / 4;
  std::uint64_t availableKb = 0;
  std::ifstream meminfo("/proc/meminfo");
  for (std::string key; meminfo >> key;) {
    if (key == "MemAvailable:") {
      meminfo >> availableKb;
      break;
    }
    meminfo.ignore(1 << 10, '\n');
  }
  const auto byMemory =
      availableKb == 0 ? byProcessors : static_cast<unsigned>(availableKb / kOfficeMemoryKb);
  return std::max(1U, std::min({byProcessors, byMemory, kMostOffices}));
}

}  // namespace edorix::cli
