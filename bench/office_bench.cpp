// 20 corpus documents to PDF: through the automation layer (one Excel and one Word
// office for all of them, as the conversion job uses them) against 20 separate
// `soffice --headless --convert-to pdf` runs of the same files, side by side.
//
//   build/bench/office_bench [CORPUS]
//
// Both sides start warm: each uses a profile that has been used once before timing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/office/libreoffice/libreoffice.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace edorix::platform::office;
using Clock = std::chrono::steady_clock;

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

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool convertWithSoffice(const std::string& profile, const std::string& file,
                        const std::string& outDir) {
  const std::string profileArg = "-env:UserInstallation=file://" + profile;
  const char* argv[] = {"soffice",  profileArg.c_str(), "--headless", "--convert-to", "pdf",
                        "--outdir", outDir.c_str(),     file.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Converts every file through one Excel and one Word object; how many PDFs were made.
int convertWithLayer(AutomationFactory& factory, const std::vector<std::string>& workbooks,
                     const std::vector<std::string>& documents, const std::string& outDir) {
  int made = 0;
  auto excel = factory.createExcel().value;
  auto word = factory.createWord().value;
  for (const auto& file : workbooks) {
    auto book = excel->workbooks().open(file, WorkbookOpenArgs{0, std::nullopt});
    if (!book.ok()) continue;
    ExportAsFixedFormatArgs args;
    args.fileName = outDir + "/" + fs::path(file).stem().string() + ".pdf";
    made += book.value->exportAsFixedFormat(args).ok();
    book.value->close(false);
  }
  for (const auto& file : documents) {
    auto document = word->documents().open(file);
    if (!document.ok()) continue;
    made += document.value->saveAs(outDir + "/" + fs::path(file).stem().string() + ".pdf", 17).ok();
    document.value->close(false);
  }
  excel->quit();
  word->quit();
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  std::vector<std::string> workbooks;
  std::vector<std::string> documents;
  for (const char* name : kWorkbooks) workbooks.push_back(corpus + "/" + name);
  for (const char* name : kDocuments) documents.push_back(corpus + "/" + name);
  const std::size_t total = workbooks.size() + documents.size();

  char pattern[] = "/tmp/edorix-office-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  fs::create_directories(root + "/layer");
  fs::create_directories(root + "/soffice");

  OfficeSettings settings;
  settings.profileRoot = root + "/profiles";
  const auto factory = createLibreOfficeAutomation(settings);
  // Warm-up of both sides: profiles created, libraries in the page cache.
  convertWithLayer(*factory, {workbooks[0]}, {documents[0]}, root + "/layer");
  convertWithSoffice(root + "/soffice-profile", workbooks[0], root + "/soffice");

  auto start = Clock::now();
  const int layerMade = convertWithLayer(*factory, workbooks, documents, root + "/layer");
  const double layerTime = seconds(Clock::now() - start);

  start = Clock::now();
  int sofficeMade = 0;
  for (const auto& file : workbooks)
    sofficeMade += convertWithSoffice(root + "/soffice-profile", file, root + "/soffice");
  for (const auto& file : documents)
    sofficeMade += convertWithSoffice(root + "/soffice-profile", file, root + "/soffice");
  const double sofficeTime = seconds(Clock::now() - start);

  std::printf("documents\t%zu\n", total);
  std::printf("layer_one_session_s\t%.2f\t(%d PDFs, %.3f s each)\n", layerTime, layerMade,
              layerTime / total);
  std::printf("soffice_convert_to_s\t%.2f\t(%d PDFs, %.3f s each)\n", sofficeTime, sofficeMade,
              sofficeTime / total);
  std::printf("speedup\t%.1fx\n", sofficeTime / layerTime);
  std::error_code ec;
  fs::remove_all(root, ec);
  return layerMade == static_cast<int>(total) ? 0 : 2;
}
