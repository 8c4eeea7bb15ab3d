// libFuzzer target: package extraction. Each input is written as a package and
// unpacked into a private folder; extraction must never crash, hang, write
// outside its destination or leave a link behind, and RemoveDir must empty what
// it wrote.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "detect/unzip.h"
#include "detect/workspace.h"

namespace {

struct Folders {
  std::string root;
  std::string package;
  std::string destination;
  std::string outside;  // beside the destination: must stay empty
};

const Folders& folders() {
  static const Folders f = [] {
    const char* base = std::getenv("EDORIX_FUZZ_TMP");
    std::string pattern = std::string(base ? base : "/dev/shm") + "/edorix-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    Folders made{pattern, pattern + "/twaa.zip", pattern + "/twaa/deep", pattern + "/twaa/outside"};
    mkdir((pattern + "/twaa").c_str(), 0700);
    mkdir(made.outside.c_str(), 0700);
    return made;
  }();
  return f;
}

int entries = 0;
bool sawLink = false;
int visit(const char*, const struct stat*, int type, struct FTW*) {
  ++entries;
  if (type == FTW_SL || type == FTW_SLN) sawLink = true;
  return 0;
}

int countEntries(const std::string& folder) {
  entries = 0;
  sawLink = false;
  nftw(folder.c_str(), visit, 16, FTW_PHYS);
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& f = folders();
  FILE* out = std::fopen(f.package.c_str(), "wb");
  if (!out) abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
  std::fclose(out);

  // A small bound keeps each run short; the rule is the same as the real one.
  edorix::detect::UnzipLimits limits;
  limits.floorBytes = 4 << 20;
  const auto result = edorix::detect::UnzipToFolder(f.destination, f.package, limits);
  (void)result.description();

  if (countEntries(f.outside) != 1) abort();  // something landed beside the destination
  countEntries(f.destination);
  if (sawLink) abort();  // extraction never makes links
  edorix::detect::RemoveDir(f.destination);
  if (countEntries(f.destination) > 1) abort();  // emptying left something behind
  return 0;
}
