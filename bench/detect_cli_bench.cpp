// `edorix detect` as a whole process: the corpus against one
// `exiftool -fast -Application -AppVersion -r` run over it, and peak memory on a tree of
// 100,000 documents.
//
//   detect_cli_bench [CORPUS [RUNS]]
//
// exiftool comes from Debian's libimage-exiftool-perl, installed for this comparison
// only; without it the comparison is skipped and said so. The 100,000-document tree is
// generated once beside the executable (1,000 folders of 100 links to corpus documents)
// and reused by later runs. Times are wall-clock seconds of the whole process; the two
// commands run in turn, after one warm-up each; peak memory is the kernel's maximum
// resident set size of the process, as /usr/bin/time -v reports it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using edorix::bench::Clock;
using edorix::bench::Run;
using edorix::bench::runProcess;
using edorix::bench::seconds;

namespace {

constexpr int kFolders = 1000;
constexpr int kDocumentsPerFolder = 100;

bool onPath(const std::string& program) {
  for (const char* dir = std::getenv("PATH"); dir && *dir;) {
    const char* end = std::strchr(dir, ':');
    const std::string folder(dir, end ? end - dir : std::strlen(dir));
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    dir = end ? end + 1 : nullptr;
  }
  return false;
}

std::vector<double> sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values;
}

void printTimes(const char* name, const std::vector<double>& times) {
  const auto s = sorted(times);
  std::printf("%-44s median %7.3f s   min %7.3f   max %7.3f\n", name, s[s.size() / 2], s.front(),
              s.back());
}

// 1,000 folders of 100 documents: hard links to the corpus's packages and legacy files
// (copies where links cannot be made), named with their own extension.
void generateTree(const std::string& tree, const std::string& corpus) {
  std::vector<fs::path> documents;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".xlsx" || extension == ".docx" ||
                                    extension == ".xls" || extension == ".doc"))
      documents.push_back(entry.path());
  }
  std::sort(documents.begin(), documents.end());
  std::size_t next = 0;
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir = fs::path(tree) / ("Dept " + std::to_string(folder / 10)) /
                         ("Project-" + std::to_string(folder % 10));
    fs::create_directories(dir);
    for (int i = 0; i < kDocumentsPerFolder; ++i) {
      const fs::path& source = documents[next++ % documents.size()];
      const fs::path target = dir / ("file " + std::to_string(i) + source.extension().string());
      std::error_code ec;
      fs::create_hard_link(source, target, ec);
      if (ec) fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    }
  }
}

std::size_t lineCount(const std::string& path) {
  std::ifstream in(path);
  return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::is_directory(corpus)) {
    std::printf("no corpus at %s\n", corpus.c_str());
    return 1;
  }
  const std::string edorix = EDORIX_PROGRAM;
  const std::string records = edorix::platform::programFolder() + "/detect_cli_bench.tsv";
  std::printf("processors %u, load average %s\n", std::thread::hardware_concurrency(),
              edorix::bench::loadAverage().c_str());

  const std::vector<std::string> detectCorpus = {edorix, "detect", corpus};
  const std::vector<std::string> exiftool = {"exiftool",    "-fast", "-Application",
                                             "-AppVersion", "-r",    corpus};
  const bool haveExiftool = onPath("exiftool");
  runProcess(detectCorpus);  // warm-up: the corpus in the page cache
  if (haveExiftool) runProcess(exiftool);
  std::vector<double> detectTimes, exiftoolTimes, ratios;
  for (int run = 0; run < runs; ++run) {
    const Run ours = runProcess(detectCorpus, records);
    detectTimes.push_back(ours.seconds);
    if (!haveExiftool) continue;
    exiftoolTimes.push_back(runProcess(exiftool).seconds);
    ratios.push_back(exiftoolTimes.back() / ours.seconds);
  }
  std::printf("corpus %s: %zu records\n", corpus.c_str(), lineCount(records) - 1);
  printTimes("edorix detect CORPUS", detectTimes);
  if (haveExiftool) {
    printTimes("exiftool -fast -Application -AppVersion -r", exiftoolTimes);
    const auto r = sorted(ratios);
    std::printf("%-44s median %7.1f x   min %7.1f   max %7.1f   (target >= 10: %s)\n",
                "exiftool / edorix detect, run by run", r[r.size() / 2], r.front(), r.back(),
                r[r.size() / 2] >= 10 ? "met" : "MISSED");
  } else {
    std::printf(
        "exiftool is not installed (apt-get install libimage-exiftool-perl): "
        "comparison skipped\n");
  }

  const std::string tree = edorix::platform::programFolder() + "/detect_cli_bench_tree";
  if (!fs::exists(tree + ".done")) {
    std::error_code ec;
    fs::remove_all(tree, ec);
    std::printf("generating %s ...\n", tree.c_str());
    generateTree(tree, corpus);
    std::ofstream(tree + ".done") << "complete\n";
  }
  const Run big = runProcess({edorix, "detect", tree}, records);
  std::printf("tree of %d documents: %zu records in %.2f s (%.0f a second), exit status %d\n",
              kFolders * kDocumentsPerFolder, lineCount(records) - 1, big.seconds,
              (lineCount(records) - 1) / big.seconds, big.status);
  std::printf("  peak memory (maximum resident set size) %ld KiB   (target < 100 MB: %s)\n",
              big.peakKiB, big.peakKiB * 1024L < 100L * 1000 * 1000 ? "met" : "MISSED");
  return 0;
}
