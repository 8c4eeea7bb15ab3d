// `edorix convert` as a whole process on 60 mixed corpus documents (20 Word, 20 Excel,
// 20 PowerPoint, each under 1 MB), with one office and with --jobs at its default,
// against one `soffice --headless --convert-to pdf` run over the same files.
//
//   convert_cli_bench [CORPUS [RUNS]]
//
// The documents are copied into a folder of their own first. Both sides use profiles
// prepared beforehand (a warm-up run each), so no first-start profile creation is timed.
// Times are wall-clock seconds of the whole process; each run starts from an empty output
// folder. Printed with the processors, the load average, and the spread over the RUNS.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace fs = std::filesystem;
using edorix::bench::runProcess;

namespace {

constexpr std::size_t kPerKind = 20;
constexpr std::uintmax_t kLargest = 1 << 20;

std::size_t countOk(const std::string& records) {
  std::ifstream in(records);
  std::size_t ok = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find("\tok\t") != std::string::npos) ++ok;
  return ok;
}

std::size_t countPdfs(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") ++count;
  return count;
}

void freshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const fs::path work = fs::temp_directory_path() / "edorix-convert-bench";
  freshFolder(work / "docs");
  const std::vector<fs::path> documents = edorix::bench::pickDocuments(corpus, kPerKind, kLargest);
  std::vector<std::string> copies;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const fs::path copy =
        work / "docs" / (std::to_string(i) + "-" + documents[i].filename().string());
    fs::copy_file(documents[i], copy);
    copies.push_back(copy);
  }
  // Private profiles and merged files for edorix; its own profile for soffice.
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  ::setenv("HOME", (work / "home").c_str(), 1);
  fs::create_directories(work / "home");
  const std::string sofficeProfile = (work / "soffice-profile").string();

  std::printf("%zu documents, %u processors, load %s\n", copies.size(),
              std::thread::hardware_concurrency(), edorix::bench::loadAverage().c_str());
  const std::string out = (work / "out").string();
  const std::string records = (work / "records.tsv").string();
  const auto edorix = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {EDORIX_PROGRAM, "convert", "--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((work / "docs").string());
    freshFolder(out);
    return runProcess(args, records);
  };
  std::vector<std::string> sofficeArgs = {
      "soffice",    "-env:UserInstallation=file://" + sofficeProfile,
      "--headless", "--convert-to",
      "pdf",        "--outdir",
      out};
  sofficeArgs.insert(sofficeArgs.end(), copies.begin(), copies.end());
  const auto soffice = [&] {
    freshFolder(out);
    return runProcess(sofficeArgs);
  };

  edorix({"--jobs", "8"});  // warm-up: every profile slot made, the documents in the cache
  soffice();
  std::vector<double> one, parallel, reference;
  for (int run = 0; run < runs; ++run) {
    one.push_back(edorix({"--jobs", "1"}).seconds);
    std::printf("edorix --jobs 1: %zu ok\n", countOk(records));
    parallel.push_back(edorix({}).seconds);
    std::printf("edorix default --jobs: %zu ok\n", countOk(records));
    reference.push_back(soffice().seconds);
    std::printf("soffice --convert-to: %zu PDFs\n", countPdfs(out));
  }
  edorix::bench::printSpread("edorix convert --jobs 1", one, "s");
  edorix::bench::printSpread("edorix convert (default --jobs)", parallel, "s");
  edorix::bench::printSpread("soffice --headless --convert-to pdf", reference, "s");
  std::printf("load after: %s\n", edorix::bench::loadAverage().c_str());
  return 0;
}
