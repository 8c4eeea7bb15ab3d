// How well this machine runs processes side by side, as parallel offices need it: the same
// work in one process and in one process per processor at once, for two kinds of work:
//   - arithmetic: a loop over registers, touching no new memory;
//   - page faults: 64 MB mapped, written page by page and unmapped, 20 times, as an office
//     does while it loads and relocates its libraries and fills its heap.
// A machine whose page faults scale as its arithmetic does runs N offices in about the
// time of one; where they do not, every office started at once costs more than one alone.
//
//   fault_scaling [RUNS]        (RUNS: 3 unless given)
//
// Printed: wall-clock seconds per kind and number of processes (mean and spread over the
// RUNS), the cost of one fault alone and side by side, and the processors and load.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

constexpr std::size_t kMapping = std::size_t{64} << 20;
constexpr int kRounds = 20;
constexpr unsigned long kIterations = 1'500'000'000UL;

void arithmetic() {
  volatile unsigned long sum = 0;
  for (unsigned long i = 0; i < kIterations; ++i) sum = sum + i * i;
}

void pageFaults() {
  const long page = sysconf(_SC_PAGESIZE);
  for (int round = 0; round < kRounds; ++round) {
    void* mapping =
        mmap(nullptr, kMapping, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) _exit(1);
    auto* bytes = static_cast<volatile char*>(mapping);
    for (std::size_t offset = 0; offset < kMapping; offset += static_cast<std::size_t>(page))
      bytes[offset] = 1;
    munmap(mapping, kMapping);
  }
}

// Seconds for `processes` processes each doing `work` at once.
double timeTogether(unsigned processes, void (*work)()) {
  const auto start = edorix::bench::Clock::now();
  std::vector<pid_t> children;
  for (unsigned i = 0; i < processes; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      work();
      _exit(0);
    }
    if (pid > 0) children.push_back(pid);
  }
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  return edorix::bench::seconds(edorix::bench::Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
  std::printf("%u processors, load %s\n", processors, edorix::bench::loadAverage().c_str());
  const double faultsPerProcess =
      static_cast<double>(kRounds) * static_cast<double>(kMapping / sysconf(_SC_PAGESIZE));
  for (const auto& [name, work] :
       {std::pair{"arithmetic", &arithmetic}, std::pair{"page faults", &pageFaults}}) {
    std::vector<double> alone, together;
    for (int run = 0; run < runs; ++run) {
      alone.push_back(timeTogether(1, work));
      together.push_back(timeTogether(processors, work));
    }
    edorix::bench::printSpread(std::string(name) + ", 1 process", alone, "s");
    edorix::bench::printSpread(
        std::string(name) + ", " + std::to_string(processors) + " processes at once", together,
        "s");
    std::printf("%s: side by side each takes %.2fx as long as alone\n", name,
                edorix::bench::mean(together) / edorix::bench::mean(alone));
    if (work == &pageFaults)
      std::printf("one page fault: %.1f us alone, %.1f us side by side\n",
                  edorix::bench::mean(alone) / faultsPerProcess * 1e6,
                  edorix::bench::mean(together) / faultsPerProcess * 1e6);
  }
  std::printf("load after: %s\n", edorix::bench::loadAverage().c_str());
  return 0;
}
