// `edorix convert --jobs N` on 1,000 documents while its offices are killed now and then and
// one is stopped: every document gets one record, only documents broken in themselves fail,
// no office outlives the command, and the program's own memory stays flat.
//
//   convert_soak [CORPUS [DOCUMENTS [JOBS]]]        (defaults: ../shared/corpus, 1000, 4)
//
// A quarter as many corpus documents (a third each Word, Excel, PowerPoint, under 1 MB) are
// copied DOCUMENTS times in all into one folder, under distinct names, some with their
// extension in capitals or mixed case. First those documents are converted once without
// disturbance: what fails there is broken in itself. Then the soak run: every 5 s an office
// of the command (a soffice.bin on its private profiles) that has run for 20 s gets SIGKILL;
// once 40 % of the records are in, one such gets SIGSTOP, which the frozen-office watch must
// end.
// The program's VmRSS and VmHWM are read from /proc every quarter second. The exit status is
// 1 when a record is missing or repeated, a document failed that did not fail undisturbed
// (but for one whose office ended under both its tries, which fails by design and is listed
// apart), or an office or its socket outlived the command.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/fs.h"

namespace fs = std::filesystem;
using edorix::bench::Clock;
using edorix::bench::seconds;

namespace {

constexpr std::uintmax_t kLargest = 1 << 20;
constexpr auto kSampleEvery = std::chrono::milliseconds(250);
constexpr auto kKillEvery = std::chrono::seconds(5);
constexpr double kStopAt = 0.4;  // of the records
// Only an office up this long is disturbed: a fresh one may be trying again the very document
// whose office was killed last (a long presentation takes half a minute), and a document
// whose office dies twice fails by design.
constexpr double kOldEnough = 20;  // seconds

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The extension in the letter case of the copy's round: as it was, in capitals, capitalised.
std::string caseOfRound(const std::string& extension, std::size_t round) {
  std::string text = lower(extension);
  if (round % 4 == 1)
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (round % 4 == 2 && text.size() > 1) text[1] = static_cast<char>(std::toupper(text[1]));
  return round % 4 == 3 ? extension : text;
}

// Copies documents[i % size] `count` times into `folder` under distinct names; each copy's
// path with the index of its document.
std::map<std::string, std::size_t> copyDocuments(const std::vector<fs::path>& documents,
                                                 std::size_t count, const fs::path& folder) {
  fs::create_directories(folder);
  std::map<std::string, std::size_t> copies;
  for (std::size_t n = 0; n < count; ++n) {
    const fs::path& source = documents[n % documents.size()];
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%04zu-", n);
    const fs::path copy = folder / (prefix + source.stem().string() +
                                    caseOfRound(source.extension().string(), n / documents.size()));
    fs::copy_file(source, copy);
    copies[copy.string()] = n % documents.size();
  }
  return copies;
}

struct Record {
  std::string status, pages, output, cause;
};

std::string unescaped(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char c = field[++i];
    text += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return text;
}

// The TSV records in the order written: path and record.
std::vector<std::pair<std::string, Record>> readRecords(const std::string& file) {
  std::vector<std::pair<std::string, Record>> records;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(unescaped(field));
    fields.resize(5);
    records.push_back({fields[0], {fields[1], fields[2], fields[3], fields[4]}});
  }
  return records;
}

std::size_t linesIn(const std::string& file) {
  std::ifstream in(file);
  return static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// The whole file, or what could be read of it when it goes meanwhile (a stream would throw
// on the file of a process that ends while it is read).
std::string readWhole(const fs::path& file) {
  return edorix::platform::readSmallFile(file, std::size_t{64} << 20);
}

// The offices of the run: soffice.bin processes whose command line names `work`, zombies
// not counted.
std::vector<pid_t> officesOf(const std::string& work) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (readWhole(entry.path() / "comm") != "soffice.bin\n") continue;
    if (readWhole(entry.path() / "cmdline").find(work) != std::string::npos)
      found.push_back(std::stoi(name));
  }
  return found;
}

// How long the process `pid` has run, in seconds; 0 once it has gone.
double ageOf(pid_t pid) {
  const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;  // after the name, from field 3 to field 22: the start in ticks after boot
  for (int i = 3; i <= 22; ++i) fields >> field;
  double uptime = 0;
  std::istringstream(readWhole("/proc/uptime")) >> uptime;
  return uptime - std::atof(field.c_str()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status in kB; -1 once the process has gone.
long statusKiB(pid_t pid, const std::string& field) {
  std::istringstream in(readWhole("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

struct Sample {
  std::size_t records;
  long rssKiB, hwmKiB;
};

// What one run of the command came to.
struct RunResult {
  pid_t pid = -1;
  double seconds = 0;
  int status = -1;
  std::vector<Sample> samples;
  int kills = 0;
  std::optional<double> stoppedEndedAfter;  // seconds from SIGSTOP until the office was gone
  bool stopped = false;
};

// Runs the command, sampling its memory; with `disturb`, kills and stops its offices.
RunResult runCommand(const std::vector<std::string>& args, const std::string& work,
                     const std::string& records, const std::string& errors, std::size_t total,
                     bool disturb) {
  RunResult result;
  std::mt19937 random(20261217);
  const auto start = Clock::now();
  const pid_t pid = edorix::bench::startProcess(args, records, errors);
  result.pid = pid;
  if (pid <= 0) return result;
  auto nextKill = start + kKillEvery;
  pid_t stopped = 0;
  Clock::time_point stoppedAt;
  for (int status = 0;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    const std::size_t done = std::max<std::size_t>(linesIn(records), 1) - 1;  // the header
    const long rss = statusKiB(pid, "VmRSS");
    if (rss >= 0) result.samples.push_back({done, rss, statusKiB(pid, "VmHWM")});
    std::vector<pid_t> offices = disturb ? officesOf(work) : std::vector<pid_t>{};
    if (stopped != 0 && std::find(offices.begin(), offices.end(), stopped) == offices.end()) {
      result.stoppedEndedAfter = seconds(Clock::now() - stoppedAt);
      std::printf("  the stopped office %d was ended after %.1f s\n", stopped,
                  *result.stoppedEndedAfter);
      stopped = 0;
    }
    std::erase(offices, stopped);
    std::erase_if(offices, [](pid_t office) { return ageOf(office) < kOldEnough; });
    if (!offices.empty() && !result.stopped && done >= total * kStopAt) {
      stopped = offices[random() % offices.size()];
      stoppedAt = Clock::now();
      result.stopped = ::kill(stopped, SIGSTOP) == 0;
      std::printf("  SIGSTOP office %d at %zu records\n", stopped, done);
    } else if (!offices.empty() && Clock::now() >= nextKill) {
      if (::kill(offices[random() % offices.size()], SIGKILL) == 0) ++result.kills;
      nextKill = Clock::now() + kKillEvery;
    }
    std::fflush(stdout);
    std::this_thread::sleep_for(kSampleEvery);
  }
  result.seconds = seconds(Clock::now() - start);
  return result;
}

// What went wrong in the records of `copies`; prints every failure not explained by the
// undisturbed run, and returns how many there were. A document in `retried` whose second
// office ended too was disturbed twice: it fails by design and is listed apart.
std::size_t checkRecords(const std::vector<std::pair<std::string, Record>>& records,
                         const std::map<std::string, std::size_t>& copies,
                         const std::map<std::size_t, std::string>& brokenCauses,
                         const std::set<std::string>& retried) {
  std::map<std::string, int> seen;
  std::map<std::string, int> causes;
  std::size_t failed = 0, unexpected = 0, okWithoutPdf = 0;
  for (const auto& [path, record] : records) {
    ++seen[path];
    if (record.status == "ok") {
      okWithoutPdf += fs::exists(record.output) ? 0 : 1;
      continue;
    }
    ++failed;
    ++causes[record.cause];
    const auto copy = copies.find(path);
    const auto broken = copy == copies.end() ? brokenCauses.end() : brokenCauses.find(copy->second);
    if (broken != brokenCauses.end() && broken->second == record.cause) continue;
    if (retried.contains(path) && (record.cause == "the office ended or stopped answering" ||
                                   record.cause == "the office cannot be started")) {
      std::printf("  its office ended twice, tried twice: %s: %s\n", path.c_str(),
                  record.cause.c_str());
      continue;
    }
    ++unexpected;
    std::printf("  UNEXPECTED failure: %s: %s (undisturbed: %s)\n", path.c_str(),
                record.cause.c_str(), broken == brokenCauses.end() ? "ok" : broken->second.c_str());
  }
  std::size_t missing = 0, repeated = 0;
  for (const auto& [path, index] : copies) {
    const auto found = seen.find(path);
    if (found == seen.end()) ++missing;
    if (found != seen.end() && found->second > 1) ++repeated;
  }
  std::printf("records: %zu for %zu documents; missing %zu, repeated %zu, foreign %zu\n",
              records.size(), copies.size(), missing, repeated,
              seen.size() - (copies.size() - missing));
  std::printf("failed: %zu (%zu not failing undisturbed); ok without its PDF: %zu\n", failed,
              unexpected, okWithoutPdf);
  for (const auto& [cause, count] : causes) std::printf("  %4d x %s\n", count, cause.c_str());
  return missing + repeated + unexpected + okWithoutPdf;
}

// Prints the memory after the first 100 records, every 100 after, and at the end.
void printMemory(const std::vector<Sample>& samples) {
  if (samples.empty()) return;
  std::printf("edorix VmRSS by records done:");
  std::optional<Sample> at100;
  std::size_t nextMark = 100;
  for (const Sample& sample : samples) {
    if (sample.records < nextMark) continue;
    if (!at100) at100 = sample;
    std::printf(" %zu:%ld", sample.records, sample.rssKiB / 1024);
    nextMark = sample.records / 100 * 100 + 100;
  }
  const Sample& end = samples.back();
  std::printf(" MB\n");
  if (!at100) return;
  std::printf(
      "VmRSS after 100 documents %.1f MB, at the end (%zu) %.1f MB: moved %+.1f MB; "
      "VmHWM at the end %.1f MB\n",
      at100->rssKiB / 1024.0, end.records, end.rssKiB / 1024.0,
      (end.rssKiB - at100->rssKiB) / 1024.0, end.hwmKiB / 1024.0);
}

// Sockets of hidden offices of Edorix in /tmp named after the program `pid`.
std::size_t socketsLeftBy(pid_t pid) {
  std::size_t left = 0;
  const std::string mark = "edorix_hidden_" + std::to_string(pid) + "_";
  for (const auto& entry : fs::directory_iterator("/tmp"))
    if (entry.path().filename().string().find(mark) != std::string::npos) ++left;
  return left;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path corpus = argc > 1 ? argv[1] : EDORIX_DEFAULT_CORPUS;
  const std::size_t total = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
  const std::string jobs = argc > 3 ? argv[3] : "4";
  const fs::path work = fs::temp_directory_path() / "edorix-convert-soak";
  fs::remove_all(work);
  const std::vector<fs::path> picked =
      edorix::bench::pickDocuments(corpus, (total / 4 + 2) / 3, kLargest);
  const auto originals = copyDocuments(picked, picked.size(), work / "once");
  const auto copies = copyDocuments(picked, total, work / "docs");
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  ::setenv("HOME", (work / "home").c_str(), 1);
  fs::create_directories(work / "home");
  fs::create_directories(work / "once-pdf");
  fs::create_directories(work / "docs-pdf");
  const auto command = [&](const std::string& folder) {
    return std::vector<std::string>{EDORIX_PROGRAM,
                                    "convert",
                                    "--jobs",
                                    jobs,
                                    "--out",
                                    (work / (folder + "-pdf")).string(),
                                    (work / folder).string()};
  };
  std::printf("%zu documents (%zu distinct), %u processors, load %s\n", total, picked.size(),
              std::thread::hardware_concurrency(), edorix::bench::loadAverage().c_str());

  const std::string onceRecords = (work / "once.tsv").string();
  const RunResult once = runCommand(command("once"), work.string(), onceRecords,
                                    (work / "once.err").string(), picked.size(), false);
  std::map<std::size_t, std::string> brokenCauses;
  for (const auto& [path, record] : readRecords(onceRecords))
    if (record.status != "ok" && originals.contains(path))
      brokenCauses[originals.at(path)] = record.cause;
  std::printf("undisturbed: %zu documents in %.0f s, status %d, %zu fail:\n", picked.size(),
              once.seconds, once.status, brokenCauses.size());
  for (const auto& [index, cause] : brokenCauses)
    std::printf("  %s: %s\n", picked[index].lexically_relative(corpus).c_str(), cause.c_str());

  std::string shown;
  for (const std::string& arg : command("docs")) shown += arg + " ";
  std::printf("soak: %s\n", shown.c_str());
  std::fflush(stdout);
  const std::string records = (work / "docs.tsv").string();
  const std::string errors = (work / "docs.err").string();
  const RunResult soak = runCommand(command("docs"), work.string(), records, errors, total, true);
  const std::vector<pid_t> left = officesOf(work.string());
  std::printf("soak: %.0f s, exit status %d, %d offices killed, one stopped: %s\n", soak.seconds,
              soak.status, soak.kills,
              soak.stoppedEndedAfter ? "ended by the watch"
              : soak.stopped         ? "NOT ended while the command ran"
                                     : "none was");
  std::set<std::string> retried;
  std::istringstream lines(readWhole(errors));
  const std::string said = "edorix convert: ",
                    retry = ": the office ended under it; trying it on a fresh office";
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(said) && line.ends_with(retry))
      retried.insert(line.substr(said.size(), line.size() - said.size() - retry.size()));
  std::printf("documents tried again on a fresh office: %zu\n", retried.size());
  std::size_t faults = checkRecords(readRecords(records), copies, brokenCauses, retried);
  const std::size_t sockets = socketsLeftBy(soak.pid);
  std::printf("offices left after the command: %zu; their socket files left: %zu\n", left.size(),
              sockets);
  faults += left.size() + sockets;
  printMemory(soak.samples);
  std::printf("load after: %s\n", edorix::bench::loadAverage().c_str());
  for (const pid_t pid : left) ::kill(pid, SIGKILL);
  return faults == 0 ? 0 : 1;
}
