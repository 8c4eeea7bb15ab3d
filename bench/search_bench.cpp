// Speed of the folder search behind a drop, against one `find TREE -type f` walk of
// the same tree, and of the duplicate removal that follows a drop.
//
//   search_bench [TREE]
//
// Without TREE, a tree of 100,000 files in 10,000 folders (a mix of Office and other
// files) is generated once beside the executable and reused by later runs. Every
// figure is the median of several runs on a warm cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "doclist/expand.h"
#include "doclist/findfiles.h"
#include "platform/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kTopFolders = 100;
constexpr int kSubfoldersEach = 99;  // 100 + 100 * 99 = 10,000 folders
constexpr int kFilesPerFolder = 10;  // 100,000 files
constexpr int kRuns = 5;

// Extensions by weight: mostly Office documents, in both letter cases, among others.
struct Kind {
  const char* extension;
  int weight;
};
constexpr Kind kKinds[] = {{"xlsx", 18}, {"docx", 18}, {"xls", 7}, {"doc", 7},  {"pptx", 7},
                           {"ppt", 3},   {"XLSX", 2},  {"DOC", 2}, {"xlsm", 2}, {"pdf", 10},
                           {"txt", 8},   {"jpg", 10},  {"png", 3}, {"csv", 3}};

void generateTree(const std::string& root) {
  std::mt19937 random(42);
  std::vector<int> weights;
  for (const Kind& kind : kKinds) weights.push_back(kind.weight);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<int> size(0, 4096);
  const std::string content(4096, 'x');
  auto fill = [&](const std::string& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const char* extension = kKinds[pick(random)].extension;
      const std::string name =
          (i % 3 ? "Report " : "budget_") + std::to_string(i) + "." + extension;
      std::ofstream(folder + "/" + name, std::ios::binary).write(content.data(), size(random));
    }
  };
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string folder = root + "/Dept " + std::to_string(top);
    fill(folder);
    for (int sub = 0; sub < kSubfoldersEach; ++sub)
      fill(folder + "/Project-" + std::to_string(sub));
  }
}

double milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `find TREE -type f` with its output to /dev/null, without a shell.
void runFind(const std::string& tree) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"find", tree, "-type", "f"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree;
  if (argc > 1) {
    tree = argv[1];
  } else {
    tree = edorix::platform::programFolder() + "/search_bench_tree";
    const std::string done = tree + ".done";
    if (!fs::exists(done)) {
      std::error_code ec;
      fs::remove_all(tree, ec);
      std::printf("generating %s ...\n", tree.c_str());
      generateTree(tree);
      std::ofstream(done) << "complete\n";
    }
  }
  using edorix::doclist::ExpandFolderEntries;
  using edorix::doclist::RemoveDuplicateEntries;

  runFind(tree);  // warm the cache
  std::vector<double> findTimes, dropTimes, dedupeAfterDropTimes;
  std::vector<std::string> dropped;
  for (int run = 0; run < kRuns; ++run) {
    findTimes.push_back(milliseconds([&] { runFind(tree); }));
    dropped = {tree};
    dropTimes.push_back(milliseconds([&] {
      ExpandFolderEntries(dropped, edorix::doclist::dropPatterns(),
                          edorix::doclist::ExpandMode::Drop);
    }));
    std::vector<std::string> copy = dropped;
    dedupeAfterDropTimes.push_back(milliseconds([&] { RemoveDuplicateEntries(copy); }));
  }
  const std::size_t droppedEntries = dropped.size();

  // The folder button: three passes with sizes, from one walk that reads them.
  std::vector<double> folderTimes;
  std::size_t folderEntries = 0;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> entries;
    edorix::doclist::SearchCounters counters;
    folderTimes.push_back(milliseconds([&] {
      const edorix::doclist::FolderSearch search(tree);
      for (const std::string& pattern : edorix::doclist::addFolderPatterns()) {
        search.run(pattern, counters, entries);
      }
    }));
    folderEntries = entries.size();
  }
  RemoveDuplicateEntries(dropped);

  // 100,000 entries: 60,000 distinct documents and 40,000 copies of them, shuffled.
  std::mt19937 random(7);
  std::vector<std::string> withCopies(
      dropped.begin(), dropped.begin() + std::min<std::size_t>(60000, dropped.size()));
  std::uniform_int_distribution<std::size_t> any(0, withCopies.size() - 1);
  while (withCopies.size() < 100000) withCopies.push_back(withCopies[any(random)]);
  std::shuffle(withCopies.begin(), withCopies.end(), random);
  std::vector<double> dedupeTimes;
  std::size_t survivors = 0;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<std::string> list = withCopies;
    dedupeTimes.push_back(milliseconds([&] { RemoveDuplicateEntries(list); }));
    survivors = list.size();
  }

  const double find = median(findTimes);
  const double drop = median(dropTimes);
  const double dedupe = median(dedupeTimes);
  std::printf("tree                                  %s\n", tree.c_str());
  std::printf("find TREE -type f > /dev/null         %8.1f ms\n", find);
  std::printf("drop expansion, ten patterns          %8.1f ms  (%zu entries, %.0f entries/s)\n",
              drop, droppedEntries, droppedEntries / (drop / 1000.0));
  std::printf("  ratio to find                       %8.2f    (target <= 2.00: %s)\n", drop / find,
              drop <= 2 * find ? "met" : "MISSED");
  std::printf("  duplicate removal after the drop    %8.1f ms  (%zu entries left)\n",
              median(dedupeAfterDropTimes), dropped.size());
  std::printf("folder button, three passes, sizes    %8.1f ms  (%zu entries)\n", median(folderTimes),
              folderEntries);
  std::printf(
      "RemoveDuplicateEntries, %zu entries %8.1f ms  (%zu left; target well under 1000 ms: %s)\n",
      withCopies.size(), dedupe, survivors, dedupe < 250 ? "met" : "MISSED");
  std::printf("medians of %d runs\n", kRuns);
  return 0;
}
