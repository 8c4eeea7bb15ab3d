// Shared by the extraction fuzz targets: a private folder per process with a
// destination that holds planted links pointing outside it, and the checks every
// extraction must pass: nothing lands outside the destination (through a name or
// a link), and RemoveDir empties the destination again.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "detect/unzip.h"
#include "detect/workspace.h"

namespace fuzz {

struct Folders {
  std::string package;
  std::string destination;
  std::string outside;  // beside the destination: must stay empty
};

// Never destroyed, so the clean-up at exit can still read it.
inline const Folders& folders() {
  static const Folders* f = [] {
    const char* base = std::getenv("EDORIX_FUZZ_TMP");
    std::string root = std::string(base ? base : "/dev/shm") + "/edorix-fuzz-XXXXXX";
    if (!mkdtemp(root.data())) abort();
    auto* made = new Folders{root + "/twaa.zip", root + "/twaa/deep", root + "/twaa/outside"};
    mkdir((root + "/twaa").c_str(), 0700);
    mkdir(made->outside.c_str(), 0700);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(folders().package).parent_path(), ec);
    });
    return made;
  }();
  return *f;
}

inline int g_entries = 0;
inline int countEntry(const char*, const struct stat*, int, struct FTW*) {
  ++g_entries;
  return 0;
}
inline int countEntries(const std::string& folder) {
  g_entries = 0;
  nftw(folder.c_str(), countEntry, 16, FTW_PHYS);
  return g_entries;
}

// Unpacks the package file written at folders().package and checks the outcome.
inline void extractAndCheck() {
  const Folders& f = folders();
  mkdir(f.destination.c_str(), 0700);
  // Links a run cut short might have left where members usually go.
  symlink(f.outside.c_str(), (f.destination + "/docProps").c_str());
  symlink((f.outside + "/victim").c_str(), (f.destination + "/[Content_Types].xml").c_str());

  // A small bound keeps each run short; the rule is the same as the real one.
  edorix::detect::UnzipLimits limits;
  limits.floorBytes = 1 << 20;
  const auto result = edorix::detect::UnzipToFolder(f.destination, f.package, limits);
  (void)result.description();

  if (countEntries(f.outside) != 1) abort();  // something landed outside the destination
  edorix::detect::RemoveDir(f.destination);
  if (countEntries(f.destination) > 1) abort();  // emptying left something behind
}

inline void writePackage(const void* data, size_t size) {
  FILE* out = std::fopen(folders().package.c_str(), "wb");
  if (!out) abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
  std::fclose(out);
}

}  // namespace fuzz
