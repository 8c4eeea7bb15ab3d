#pragma once

// What the office benchmarks share: the reference conversion by `soffice`, the
// machine's load, and the printing of a figure with its spread over the repeats.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

extern char** environ;

namespace edorix::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline double mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// `perKind` documents of each kind (Word, Excel, PowerPoint: .doc(x), .xls(x), .ppt(x) in any
// letter case) from the corpus, no larger than `largest` bytes and not empty, spread over the
// sorted list of each kind; all of a kind that has fewer.
inline std::vector<std::filesystem::path> pickDocuments(const std::filesystem::path& corpus,
                                                        std::size_t perKind,
                                                        std::uintmax_t largest) {
  std::vector<std::vector<std::filesystem::path>> kinds(3);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.file_size() > largest || entry.file_size() == 0) continue;
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int kind = ext == ".docx" || ext == ".doc"   ? 0
                     : ext == ".xlsx" || ext == ".xls" ? 1
                     : ext == ".pptx" || ext == ".ppt" ? 2
                                                       : -1;
    if (kind >= 0) kinds[kind].push_back(entry.path());
  }
  std::vector<std::filesystem::path> picked;
  for (auto& kind : kinds) {
    std::sort(kind.begin(), kind.end());
    const std::size_t count = std::min(perKind, kind.size());
    for (std::size_t i = 0; i < count; ++i) picked.push_back(kind[i * kind.size() / count]);
  }
  return picked;
}

// One `soffice --headless --convert-to pdf` of `file` into `outDir`, on the profile
// `profile`; true when it ended well.
inline bool convertWithSoffice(const std::string& profile, const std::string& file,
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

// One process run: its wall-clock time, peak memory and exit status (-1: no normal end).
struct Run {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Starts `args` (the program looked up on PATH) with its standard output to `output` and its
// standard error to `errors`; its process id, -1 when it could not start.
inline pid_t startProcess(std::vector<std::string> args, const std::string& output = "/dev/null",
                          const std::string& errors = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs `args` with its standard output to `output` and standard error to /dev/null.
inline Run runProcess(std::vector<std::string> args, const std::string& output = "/dev/null") {
  Run run;
  const auto start = Clock::now();
  const pid_t pid = startProcess(std::move(args), output);
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.seconds = seconds(Clock::now() - start);
  return run;
}

inline std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// "name  mean unit   (repeats low .. high)".
inline void printSpread(const std::string& name, const std::vector<double>& perRepeat,
                        const char* unit) {
  if (perRepeat.empty()) return;
  const auto [low, high] = std::minmax_element(perRepeat.begin(), perRepeat.end());
  std::printf("%-36s %8.3f %s   (repeats %.3f .. %.3f)\n", name.c_str(), mean(perRepeat), unit,
              *low, *high);
}

}  // namespace edorix::bench
