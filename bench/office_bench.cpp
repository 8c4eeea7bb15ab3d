// Corpus documents to PDF through the automation layer, as the conversion job drives it
// (one Excel and one Word object for the whole job, a PowerPoint object for every
// presentation, all served by one office), against one `soffice --headless --convert-to
// pdf` run per file, side by side; with the office's start and, per kind of document,
// the time to open and to export one document.
//
//   build/bench/office_bench [CORPUS] [REPEATS] [--no-jail]   (REPEATS: 3 unless given)
//
// With --no-jail the offices run without their jail, as on a machine that refuses it:
// the two runs side by side tell what the jail costs per office start and per document.
//
// Every repeat starts a fresh office on a profile that has been used once before timing
// (as both sides are warmed up), so each figure includes what a real job pays. The
// soffice runs get a profile set up as an everyday one is (the office's first-start work
// done; a profile that soffice creates for itself in headless mode repeats that work on
// every run, about 5 s here). The machine's processor count and load are printed first:
// on a shared machine they say how far the figures can be trusted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/office/libreoffice/profile.h"

namespace fs = std::filesystem;
using namespace edorix::platform::office;
using namespace edorix::bench;

namespace {

const char* const kWorkbooks[] = {"poi/56278.xlsx",
                                  "PhpSpreadsheet/issue.3613.xlsx",
                                  "Open-XML-SDK/missingcalcchainpart.xlsx",
                                  "unstructured/2023-half-year-analyses-by-segment.xlsx",
                                  "PhpSpreadsheet/issue.1767.xlsx",
                                  "calamine/issue127.xlsx",
                                  "easyexcel/multiplesheets.xlsx",
                                  "sheetjs-test_files/defined_names_unicode.xlsx",
                                  "fastexcel/hiddensheets.xlsx",
                                  "tealeg-xlsx/color_stylesheet.xlsx"};
const char* const kDocuments[] = {
    "docling/unit_test_headers.docx", "docling/unit_test_formatting.docx",
    "docling/docx_lists.docx",        "docling/textbox.docx",
    "docling/docx_comments.docx",     "docling/docx_checkboxes.docx",
    "docling/omml_func_log.docx",     "docling/legacy_sample.doc",
    "docling/Transitional.docx",      "docling/docx_list_blank_spacer.docx"};
const char* const kPresentations[] = {
    "docling/powerpoint_sample.pptx",   "tika/testPPT_various2.pptx",
    "Open-XML-SDK/Presentation.pptx",   "Open-XML-SDK/o09_Performance_typical.pptx",
    "Open-Xml-PowerTools/Contoso.pptx", "Open-XML-SDK/Chart_3D (Column).pptx",
    "docling/legacy_sample.ppt",        "Open-XML-SDK/SmartArt_OrgChart1.pptx"};

// Per kind of document: the seconds each open and each export took.
struct KindTimes {
  std::vector<double> load;
  std::vector<double> save;
  int made = 0;
};

// One repeat: the office's start, each kind's documents, the whole job, the soffice runs.
struct Repeat {
  double officeStart = 0;
  double firstOpen = 0;  // the job's first open, which waits for the office to start
  std::map<std::string, KindTimes> kinds;
  double job = 0;
  int made = 0;
  double soffice = 0;
  int sofficeMade = 0;
  std::map<std::string, std::vector<double>> sofficeKinds;  // seconds of each run, per kind
};

std::string pdfPath(const std::string& outDir, const std::string& file) {
  return outDir + "/" + fs::path(file).stem().string() + ".pdf";
}

// The office's start: the first open of a small workbook in a fresh office, less the
// time the same open takes once the office runs.
double officeStart(const OfficeSettings& settings, const std::string& workbook) {
  const auto factory =
      createLibreOfficeAutomation(settings, std::make_shared<edorix::platform::CupsPrinters>());
  auto excel = factory->createExcel().value;
  auto start = Clock::now();
  auto first = excel->workbooks().open(workbook);
  const double cold = seconds(Clock::now() - start);
  // Closing and quitting only tidy up here: what is timed is opening and saving.
  if (first.ok()) static_cast<void>(first.value->close(false));
  start = Clock::now();
  auto second = excel->workbooks().open(workbook);
  const double warm = seconds(Clock::now() - start);
  static_cast<void>(excel->quit());
  return first.ok() && second.ok() ? cold - warm : -1;
}

// The files as the conversion job converts them, timing every open and every export.
void convertAsTheJob(const OfficeSettings& settings, const std::vector<std::string>& workbooks,
                     const std::vector<std::string>& documents,
                     const std::vector<std::string>& presentations, const std::string& outDir,
                     Repeat* repeat) {
  const auto jobStart = Clock::now();
  const auto factory =
      createLibreOfficeAutomation(settings, std::make_shared<edorix::platform::CupsPrinters>());
  auto excel = factory->createExcel().value;
  auto word = factory->createWord().value;
  auto timed = [](auto&& step, std::vector<double>& into) {
    const auto start = Clock::now();
    const bool ok = step();
    into.push_back(seconds(Clock::now() - start));
    return ok;
  };
  for (const auto& file : workbooks) {
    KindTimes& times = repeat->kinds["workbook"];
    Result<std::unique_ptr<ExcelWorkbook>> book;
    if (!timed([&] { return (book = excel->workbooks().open(file)).ok(); }, times.load)) continue;
    ExportAsFixedFormatArgs args;
    args.fileName = pdfPath(outDir, file);
    times.made += timed([&] { return book.value->exportAsFixedFormat(args).ok(); }, times.save);
    static_cast<void>(book.value->close(false));  // tidying up, not timed
  }
  for (const auto& file : documents) {
    KindTimes& times = repeat->kinds["document"];
    Result<std::unique_ptr<WordDocument>> document;
    if (!timed([&] { return (document = word->documents().open(file)).ok(); }, times.load))
      continue;
    times.made +=
        timed([&] { return document.value->saveAs(pdfPath(outDir, file), 17).ok(); }, times.save);
    static_cast<void>(document.value->close(false));
  }
  // A PowerPoint object for every presentation, kept to the end of the job like the
  // presentations it opened.
  std::vector<std::unique_ptr<PowerPointApplication>> powerpoints;
  std::vector<std::unique_ptr<PowerPointPresentation>> opened;
  for (const auto& file : presentations) {
    KindTimes& times = repeat->kinds["presentation"];
    powerpoints.push_back(factory->createPowerPoint().value);
    Result<std::unique_ptr<PowerPointPresentation>> presentation;
    if (!timed([&] { return (presentation = powerpoints.back()->presentations().open(file)).ok(); },
               times.load))
      continue;
    times.made += timed([&] { return presentation.value->saveAs(pdfPath(outDir, file), 32).ok(); },
                        times.save);
    opened.push_back(std::move(presentation.value));
  }
  static_cast<void>(excel->quit());
  static_cast<void>(word->quit());
  opened.clear();
  powerpoints.clear();
  repeat->job = seconds(Clock::now() - jobStart);
  // The first open also started the office: it is reported apart from the workbooks.
  auto& first = repeat->kinds["workbook"].load;
  if (!first.empty()) {
    repeat->firstOpen = first.front();
    first.erase(first.begin());
  }
  for (const auto& [kind, times] : repeat->kinds) repeat->made += times.made;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const bool jailed = !(argc > 3 && std::string(argv[3]) == "--no-jail");
  auto inCorpus = [&](const auto& names) {
    std::vector<std::string> files;
    for (const char* name : names) files.push_back(corpus + "/" + name);
    return files;
  };
  const auto workbooks = inCorpus(kWorkbooks);
  const auto documents = inCorpus(kDocuments);
  const auto presentations = inCorpus(kPresentations);
  std::vector<std::string> all = workbooks;
  all.insert(all.end(), documents.begin(), documents.end());
  all.insert(all.end(), presentations.begin(), presentations.end());

  char pattern[] = "/tmp/edorix-office-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  fs::create_directories(root + "/layer");
  fs::create_directories(root + "/soffice-out");
  OfficeSettings settings;
  settings.profileRoot = root + "/profiles";
  if (!jailed) settings.jailProgram.clear();
  std::string error;
  const auto sofficeProfile = visibleProfile(root + "/soffice", settings.programFolder, &error);
  if (!sofficeProfile) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  std::printf("processors\t%u\tload average at start\t%s\toffices %s\n",
              std::thread::hardware_concurrency(), loadAverage().c_str(),
              jailed ? "jailed" : "without a jail");
  std::printf("documents\t%zu workbooks, %zu documents, %zu presentations\n", workbooks.size(),
              documents.size(), presentations.size());
  // Warm-up of both sides: profiles created, libraries in the page cache.
  Repeat warmUp;
  convertAsTheJob(settings, {workbooks[0]}, {documents[0]}, {presentations[0]}, root + "/layer",
                  &warmUp);
  convertWithSoffice(*sofficeProfile, workbooks[0], root + "/soffice-out");

  std::vector<Repeat> runs(repeats);
  for (Repeat& run : runs) {
    run.officeStart = officeStart(settings, workbooks[0]);
    convertAsTheJob(settings, workbooks, documents, presentations, root + "/layer", &run);
    const auto start = Clock::now();
    for (const auto& [kind, files] :
         {std::pair{"workbook", &workbooks}, std::pair{"document", &documents},
          std::pair{"presentation", &presentations}}) {
      for (const auto& file : *files) {
        const auto one = Clock::now();
        run.sofficeMade += convertWithSoffice(*sofficeProfile, file, root + "/soffice-out");
        run.sofficeKinds[kind].push_back(seconds(Clock::now() - one));
      }
    }
    run.soffice = seconds(Clock::now() - start);
    std::printf("repeat\tjob %.2f s (%d PDFs)\tsoffice %.2f s (%d PDFs)\tstart %.3f s\n", run.job,
                run.made, run.soffice, run.sofficeMade, run.officeStart);
  }
  std::printf("load average at end\t%s\n\n", loadAverage().c_str());

  auto perRepeat = [&](auto figure) {
    std::vector<double> values;
    for (const Repeat& run : runs) values.push_back(figure(run));
    return values;
  };
  printSpread("office start", perRepeat([](const Repeat& r) { return r.officeStart; }), "s");
  printSpread("first open of the job", perRepeat([](const Repeat& r) { return r.firstOpen; }), "s");
  for (const char* kind : {"workbook", "document", "presentation"}) {
    const std::string open = std::string(kind) + " open, mean";
    const std::string save = std::string(kind) + " export, mean";
    printSpread(open.c_str(),
                perRepeat([&](const Repeat& r) { return mean(r.kinds.at(kind).load); }), "s");
    printSpread(save.c_str(),
                perRepeat([&](const Repeat& r) { return mean(r.kinds.at(kind).save); }), "s");
    std::vector<double> every;
    for (const Repeat& run : runs) {
      every.insert(every.end(), run.kinds.at(kind).load.begin(), run.kinds.at(kind).load.end());
    }
    const auto [low, high] = std::minmax_element(every.begin(), every.end());
    const std::string soffice = std::string(kind) + " soffice run, mean";
    printSpread(soffice.c_str(),
                perRepeat([&](const Repeat& r) { return mean(r.sofficeKinds.at(kind)); }), "s");
    std::printf("%-28s %8.3f .. %.3f s (single documents)\n",
                (std::string(kind) + " open, range").c_str(), *low, *high);
  }
  const double n = static_cast<double>(all.size());
  printSpread("job, per file", perRepeat([&](const Repeat& r) { return r.job / n; }), "s");
  printSpread("soffice --convert-to, per file",
              perRepeat([&](const Repeat& r) { return r.soffice / n; }), "s");
  printSpread("speedup", perRepeat([](const Repeat& r) { return r.soffice / r.job; }), "x");
  std::error_code ec;
  fs::remove_all(root, ec);
  bool complete = true;
  for (const Repeat& run : runs) complete = complete && run.made == static_cast<int>(all.size());
  return complete ? 0 : 2;
}
