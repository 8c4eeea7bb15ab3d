// `edorix convert` as a whole process against `soffice --headless --convert-to pdf` (and a
// warm `unoconv` listener, when unoconv is installed):
//   - one long Word document, 1,000 pages and 100 pages, made here, on one office;
//   - 60 mixed corpus documents (20 Word, 20 Excel, 20 PowerPoint, legacy formats among
//     them, each under 1 MB) with --jobs 1, with the default number of offices and with
//     --jobs 8, against one soffice run and one unoconv run over the same files.
//
//   convert_cli_bench [CORPUS [RUNS]]        (RUNS: 3 unless given)
//
// The documents are copied into a folder of their own first. Every side works on profiles
// prepared beforehand: edorix's after a warm-up run, soffice's set up as an everyday profile
// is (first-start work done; one that soffice makes for itself in headless mode repeats its
// graphics self-test on every run), the unoconv listener after a warm-up conversion. Times
// are wall-clock seconds of the whole process, the runs of the sides taking turns, each
// from an empty output folder. Printed with the processors, the load average, the spread
// over the RUNS, and each PDF's page count checked against soffice's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "long_document.h"
#include "platform/office/libreoffice/profile.h"
#include "platform/office/settings.h"

namespace fs = std::filesystem;
using edorix::bench::printSpread;
using edorix::bench::runProcess;

namespace {

constexpr std::size_t kPerKind = 20;
constexpr std::uintmax_t kLargest = 1 << 20;

void freshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// The page count of the PDF at `path` as pdfinfo reads it (an outline's counts do not
// mislead it); -1 when it cannot be read.
std::int64_t pdfPages(const fs::path& path) {
  std::string quoted = "'";
  for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  FILE* pipe = ::popen(("pdfinfo " + quoted + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  long long pages = -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Pages: %lld", &pages) == 1) break;
  ::pclose(pipe);
  return pages;
}

// The page count of each PDF in `folder`, by its name without ".pdf".
std::map<std::string, std::int64_t> pageCounts(const fs::path& folder) {
  std::map<std::string, std::int64_t> counts;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".pdf")
      counts[entry.path().stem().string()] = pdfPages(entry.path());
  return counts;
}

// "N PDFs, M with soffice's page count" of `counts` against soffice's `reference`.
void printAgreement(const char* side, const std::map<std::string, std::int64_t>& counts,
                    const std::map<std::string, std::int64_t>& reference) {
  std::size_t same = 0;
  for (const auto& [name, pages] : counts) {
    const auto it = reference.find(name);
    if (it != reference.end() && it->second == pages) {
      ++same;
    } else {
      std::printf("  %s: %s has %lld pages, soffice's %lld\n", side, name.c_str(),
                  static_cast<long long>(pages),
                  static_cast<long long>(it == reference.end() ? -1 : it->second));
    }
  }
  std::printf("%s: %zu PDFs, %zu with soffice's page count (soffice wrote %zu)\n", side,
              counts.size(), same, reference.size());
}

// unoconv as Debian installs it, run by the system's Python, which has the office's UNO
// module (another python3 first on the PATH would not).
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kUnoconv = "/usr/bin/unoconv";

// A unoconv listener (its office on port 2002) in a process group of its own, ended with
// its office when it goes.
class UnoconvListener {
 public:
  UnoconvListener() {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char* argv[] = {const_cast<char*>(kPython), const_cast<char*>(kUnoconv),
                    const_cast<char*>("--listener"), nullptr};
    if (posix_spawn(&m_pid, kPython, nullptr, &attributes, argv, environ) != 0) m_pid = 0;
    posix_spawnattr_destroy(&attributes);
  }
  ~UnoconvListener() {
    if (m_pid > 0) {
      ::killpg(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  UnoconvListener(const UnoconvListener&) = delete;
  UnoconvListener& operator=(const UnoconvListener&) = delete;

  // Waits up to a minute for the listener's office to accept connections (its first start
  // on a new profile takes a while); false when it does not.
  static bool awaitOffice() {
    for (int attempt = 0; attempt < 600; ++attempt) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(2002);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  pid_t m_pid = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const fs::path work = fs::temp_directory_path() / "edorix-convert-bench";
  freshFolder(work / "docs");
  freshFolder(work / "long");
  const std::vector<fs::path> documents = edorix::bench::pickDocuments(corpus, kPerKind, kLargest);
  std::vector<std::string> copies;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const fs::path copy =
        work / "docs" / (std::to_string(i) + "-" + documents[i].filename().string());
    fs::copy_file(documents[i], copy);
    copies.push_back(copy);
  }
  const std::string long1000 = (work / "long" / "long-1000.docx").string();
  const std::string long100 = (work / "long" / "long-100.docx").string();
  if (!edorix::bench::writeLongDocument(long1000, 1000) ||
      !edorix::bench::writeLongDocument(long100, 100)) {
    std::fprintf(stderr, "cannot write the long documents in %s\n", (work / "long").c_str());
    return 1;
  }
  // Private profiles and merged files for edorix, and unoconv's profile, under this home.
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  ::setenv("HOME", (work / "home").c_str(), 1);
  fs::create_directories(work / "home");
  std::string error;
  const auto sofficeProfile = edorix::platform::office::visibleProfile(
      (work / "soffice").string(), edorix::platform::office::OfficeSettings().programFolder,
      &error);
  if (!sofficeProfile) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  std::printf("%zu documents, %u processors, load %s\n", copies.size(),
              std::thread::hardware_concurrency(), edorix::bench::loadAverage().c_str());
  const std::string out = (work / "out").string();
  const std::string records = (work / "records.tsv").string();
  const auto edorix = [&](const std::vector<std::string>& args) {
    std::vector<std::string> command = {EDORIX_PROGRAM, "convert", "--out", out};
    command.insert(command.end(), args.begin(), args.end());
    freshFolder(out);
    return runProcess(command, records).seconds;
  };
  const auto soffice = [&](const std::vector<std::string>& files) {
    std::vector<std::string> command = {
        "soffice",    "-env:UserInstallation=file://" + *sofficeProfile,
        "--headless", "--convert-to",
        "pdf",        "--outdir",
        out};
    command.insert(command.end(), files.begin(), files.end());
    freshFolder(out);
    return runProcess(command).seconds;
  };

  // One long document on one office, against soffice on it alone.
  for (const std::string& document : {long1000, long100}) {
    const std::string name = fs::path(document).stem().string();
    edorix({"--jobs", "1", document});  // warm-up of both sides
    soffice({document});
    std::vector<double> ours, theirs;
    std::int64_t ourPages = 0, theirPages = 0;
    for (int run = 0; run < runs; ++run) {
      ours.push_back(edorix({"--jobs", "1", document}));
      ourPages = pdfPages(out + "/" + name + ".pdf");
      theirs.push_back(soffice({document}));
      theirPages = pdfPages(out + "/" + name + ".pdf");
    }
    std::printf("%s: edorix %lld pages, soffice %lld pages\n", name.c_str(),
                static_cast<long long>(ourPages), static_cast<long long>(theirPages));
    printSpread("edorix convert --jobs 1 " + name, ours, "s");
    printSpread("soffice --convert-to " + name, theirs, "s");
  }

  // The batch.
  std::vector<std::string> batch = {(work / "docs").string()};
  edorix({"--jobs", "8", batch[0]});  // warm-up: every profile slot made, the files cached
  soffice(copies);
  const auto reference = pageCounts(out);
  std::optional<UnoconvListener> listener;
  std::vector<std::string> unoconvArgs = {kPython, kUnoconv, "-f", "pdf", "-o", out + "/"};
  unoconvArgs.insert(unoconvArgs.end(), copies.begin(), copies.end());
  const auto unoconv = [&] {
    freshFolder(out);
    return runProcess(unoconvArgs).seconds;
  };
  if (fs::exists(kUnoconv) && fs::exists(kPython)) {
    // Without a listener unoconv runs an office of its own: its profile is made here, as a
    // listener's first start on a new profile ends to be started again.
    unoconv();
    listener.emplace();
    if (UnoconvListener::awaitOffice()) {
      unoconv();  // warm-up
    } else {
      std::printf("the unoconv listener's office did not start: its figures are left out\n");
      listener.reset();
    }
  } else {
    std::printf("unoconv is not installed (Debian package unoconv): its figures are left out\n");
  }
  std::vector<double> one, byDefault, eight, reference1, warmListener;
  for (int run = 0; run < runs; ++run) {
    one.push_back(edorix({"--jobs", "1", batch[0]}));
    eight.push_back(edorix({"--jobs", "8", batch[0]}));
    byDefault.push_back(edorix({batch[0]}));
    if (run == 0) printAgreement("edorix, default offices", pageCounts(out), reference);
    reference1.push_back(soffice(copies));
    if (listener) {
      warmListener.push_back(unoconv());
      if (run == 0) printAgreement("unoconv", pageCounts(out), reference);
    }
  }
  printSpread("edorix convert --jobs 1 (60 docs)", one, "s");
  printSpread("edorix convert, default offices (60 docs)", byDefault, "s");
  printSpread("edorix convert --jobs 8 (60 docs)", eight, "s");
  printSpread("soffice --convert-to (60 docs)", reference1, "s");
  printSpread("unoconv -f pdf, warm listener", warmListener, "s");
  // Pair by pair (each soffice run against the edorix run just before it), so that a
  // machine whose speed drifts over the repeats does not move the ratio.
  std::vector<double> ratios;
  for (std::size_t run = 0; run < reference1.size(); ++run)
    ratios.push_back(reference1[run] / byDefault[run]);
  std::sort(ratios.begin(), ratios.end());
  std::printf("soffice / edorix, default offices, pair by pair: median %.2fx (%.2f .. %.2f)\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back());
  std::printf("load after: %s\n", edorix::bench::loadAverage().c_str());
  return 0;
}
