// Shared by the extraction fuzz targets. Each process works in a private folder:
//   <root>/twaa.zip        the package of the current input
//   <root>/canary/         a file, a folder: what every planted link points at
//   <root>/a/lnk -> ../canary, <root>/a/b/c/up -> <root>/canary, <root>/a/b/c/keep.xml
//   <root>/a/b/c/twaa/     the destination, with links to the canary, to its
//                          parent and to nowhere planted anew before each input
// and every extraction must hold, or the process aborts (a crash to libFuzzer):
//   - nothing outside the destination changes: the whole tree of <root> apart
//     from the destination (names, types, modes, sizes, times, link targets) is
//     the same after extraction and after RemoveDir as before;
//   - below the destination: only files and folders, the only links the planted
//     ones, no more file bytes than UnzipResult::bytesWritten, no more files than
//     filesWritten, and bytes plus entryCost per file and folder within the
//     expansion bound of the limits passed;
//   - the status, the member it stops at, the counts and the files are what
//     package_model.h predicts wherever its prediction is certain;
//   - RemoveDir empties the destination.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "detect/unzip.h"
#include "platform/fs.h"
#include "package_model.h"

namespace fuzz {

inline std::string g_root;  // the private folder, once made

// Reports a broken rule and aborts, removing the private folder first.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "extraction check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
  std::abort();
}

inline const char* statusName(edorix::detect::UnzipStatus status) {
  using edorix::detect::UnzipStatus;
  switch (status) {
    case UnzipStatus::Ok:
      return "Ok";
    case UnzipStatus::NotAPackage:
      return "NotAPackage";
    case UnzipStatus::DestinationUnavailable:
      return "DestinationUnavailable";
    case UnzipStatus::DamagedPackage:
      return "DamagedPackage";
    case UnzipStatus::OutputFailed:
      return "OutputFailed";
    case UnzipStatus::ExpansionBound:
      return "ExpansionBound";
  }
  return "?";
}

// Small limits, so that inputs of a few kilobytes reach the bound: 64 KiB plus
// eight times the package, 1 KiB per file or folder.
inline edorix::detect::UnzipLimits limits() {
  edorix::detect::UnzipLimits l;
  l.floorBytes = 64 << 10;
  l.ratio = 8;
  l.entryCost = 1024;
  return l;
}

struct Folders {
  std::string root;
  std::string package;
  std::string canary;
  std::string destination;
};

inline void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) fail("cannot create " + path);
}
inline void makeLink(const std::string& target, const std::string& at) {
  if (::symlink(target.c_str(), at.c_str()) != 0) fail("cannot plant the link " + at);
}
inline void makeFile(const std::string& path, const std::string& text) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size()) fail(path);
  std::fclose(out);
}

// Never destroyed, so the clean-up at exit can still read it.
inline const Folders& folders() {
  static const Folders* f = [] {
    const char* base = std::getenv("EDORIX_FUZZ_TMP");
    std::string root = std::string(base ? base : "/dev/shm") + "/edorix-fuzz-XXXXXX";
    if (!::mkdtemp(root.data())) fail("cannot create the private folder");
    auto* made = new Folders{root, root + "/twaa.zip", root + "/canary", root + "/a/b/c/twaa"};
    makeFolder(made->canary);
    makeFolder(made->canary + "/sub");
    makeFile(made->canary + "/victim", "canary\n");
    makeFolder(root + "/a");
    makeFolder(root + "/a/b");
    makeFolder(root + "/a/b/c");
    makeFolder(made->destination);
    makeFile(root + "/a/b/c/keep.xml", "beside the destination\n");
    makeLink("../canary", root + "/a/lnk");
    makeLink(made->canary, root + "/a/b/c/up");
    g_root = root;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(g_root, ec);
    });
    return made;
  }();
  return *f;
}

struct PlantedLink {
  std::string name;    // in the destination
  std::string target;  // as written into the link
  bool mainPart;       // at the folder of a document's main part (word/, xl/)
};

// The links planted in the destination before each input: at names that members
// use, pointing at the canary (absolutely and relatively), at a file in it, at a
// missing name in it, and at the destination's parent.
inline const std::vector<PlantedLink>& plantedLinks() {
  static const auto* links = new std::vector<PlantedLink>{
      {"[Content_Types].xml", folders().canary + "/victim", false},
      {"docProps", folders().canary, false},
      {"customXml", folders().canary + "/missing", false},
      {"word", "..", true},
      {"xl", "../../../../canary", true},
  };
  return *links;
}

struct Node {
  unsigned mode = 0;  // type and permissions
  std::uint64_t size = 0;
  long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
  unsigned long links = 0;
  std::string target;
  bool operator==(const Node&) const = default;
};
using Snapshot = std::map<std::string, Node>;

inline Node nodeOf(const std::string& path, const struct stat& st) {
  Node n{st.st_mode,        static_cast<std::uint64_t>(st.st_size),
         st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
         st.st_ctim.tv_sec, st.st_ctim.tv_nsec,
         st.st_nlink,       {}};
  if (S_ISLNK(st.st_mode)) {
    char buffer[4096];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length > 0) n.target.assign(buffer, static_cast<std::size_t>(length));
  }
  return n;
}

// Lists the entries of `folder` (never following a link), without `.` and `..`.
inline std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// Records `path` and, for a folder, everything below it except `skip`.
inline void snapshot(const std::string& path, const std::string& skip, Snapshot& into) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  into[path] = nodeOf(path, st);
  if (!S_ISDIR(st.st_mode)) return;
  for (const std::string& name : entriesOf(path)) {
    if (path + "/" + name != skip) snapshot(path + "/" + name, skip, into);
  }
}

inline void expectUnchanged(const Snapshot& before, const char* step) {
  Snapshot after;
  snapshot(folders().root, folders().destination, after);
  if (after == before) return;
  for (const auto& [path, node] : after) {
    if (!before.count(path)) fail(std::string(step) + " created " + path + " outside");
  }
  for (const auto& [path, node] : before) {
    const auto now = after.find(path);
    if (now == after.end()) fail(std::string(step) + " removed " + path + " outside");
    if (!(now->second == node)) fail(std::string(step) + " changed " + path + " outside");
  }
}

// What lies below the destination.
struct Disk {
  std::uint64_t fileBytes = 0;
  int files = 0;
  int folders = 0;
  std::map<std::string, std::string> links;    // relative path -> target
  std::map<std::string, std::uint64_t> sizes;  // relative path -> size of each file
};

inline void measure(const std::string& folder, const std::string& relative, Disk& disk) {
  for (const std::string& name : entriesOf(folder)) {
    const std::string path = folder + "/" + name;
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail("cannot read " + path);
    if (S_ISREG(st.st_mode)) {
      ++disk.files;
      disk.fileBytes += static_cast<std::uint64_t>(st.st_size);
      disk.sizes[rel] = static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
      ++disk.folders;
      measure(path, rel, disk);
    } else if (S_ISLNK(st.st_mode)) {
      disk.links[rel] = nodeOf(path, st).target;
    } else {
      fail("extraction made something neither file, folder nor link: " + rel);
    }
  }
}

inline void checkDisk(const edorix::detect::UnzipResult& result, const Disk& disk,
                      const std::map<std::string, std::string>& planted, std::uint64_t bound) {
  using edorix::detect::UnzipStatus;
  for (const auto& [path, target] : disk.links) {
    const auto found = planted.find(path);
    if (found == planted.end() || found->second != target) fail("a link appeared at " + path);
  }
  if (disk.fileBytes > result.bytesWritten) fail("more bytes on disk than bytesWritten");
  if (disk.files > result.filesWritten) fail("more files on disk than filesWritten");
  if (result.bytesWritten > bound) fail("bytesWritten past the expansion bound");
  // The folder whose creation finds the budget spent stays, uncharged.
  const std::uint64_t entryCost = limits().entryCost;
  const std::uint64_t allowed =
      bound + (result.status == UnzipStatus::ExpansionBound ? entryCost : 0);
  const auto entries = static_cast<std::uint64_t>(result.filesWritten + disk.folders);
  if (result.bytesWritten + entryCost * entries > allowed)
    fail("bytes and entries past the expansion bound");
  if (result.status == UnzipStatus::DestinationUnavailable) fail("destination unavailable");
  if (result.status == UnzipStatus::NotAPackage && disk.files + disk.folders > 0)
    fail("a file that is no package created something");
}

inline void checkPrediction(const edorix::detect::UnzipResult& result, const Prediction& p,
                            const Disk& disk) {
  using edorix::detect::UnzipStatus;
  if (!p.status) return;
  const std::string seen =
      std::string(statusName(result.status)) + " (" + result.description() + ")";
  if (result.status != *p.status)
    fail("status " + seen + ", predicted " + statusName(*p.status) + " at " + p.member);
  if (result.filesWritten != p.filesWritten || result.bytesWritten != p.bytesWritten ||
      result.membersSkipped != p.membersSkipped)
    fail("counts differ from the package: " + seen + ", predicted " +
         std::to_string(p.filesWritten) + " files, " + std::to_string(p.bytesWritten) + " bytes, " +
         std::to_string(p.membersSkipped) + " skipped");
  if (*p.status != UnzipStatus::Ok && *p.status != UnzipStatus::NotAPackage &&
      result.member != p.member)
    fail("stopped at the wrong member: " + seen + ", predicted " + p.member);
  if (*p.status != UnzipStatus::Ok) return;
  for (const auto& [path, size] : p.files) {
    const auto found = disk.sizes.find(path);
    if (found == disk.sizes.end() || found->second != size) fail("member " + path + " missing");
  }
  for (const std::string& folder : p.folders) {
    struct stat st {};
    if (::lstat((folders().destination + "/" + folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      fail("folder " + folder + " missing");
  }
}

// Unpacks the package written at folders().package and checks everything above.
// `everyLink` plants the links at the main-part folders too, which stops the
// extraction of most real documents early.
inline void extractAndCheck(bool everyLink) {
  const Folders& f = folders();
  std::map<std::string, std::string> planted;
  for (const PlantedLink& link : plantedLinks()) {
    if (!everyLink && link.mainPart) continue;
    makeLink(link.target, f.destination + "/" + link.name);
    planted[link.name] = link.target;
  }
  Snapshot before;
  snapshot(f.root, f.destination, before);
  struct stat st {};
  if (::stat(f.package.c_str(), &st) != 0) fail("the package is missing");
  const edorix::detect::UnzipLimits l = limits();
  const std::uint64_t bound = l.floorBytes + l.ratio * static_cast<std::uint64_t>(st.st_size);

  const auto result = edorix::detect::UnzipToFolder(f.destination, f.package, l);
  (void)result.description();
  expectUnchanged(before, "extraction");
  struct stat dest {};
  if (::lstat(f.destination.c_str(), &dest) != 0 || !S_ISDIR(dest.st_mode))
    fail("the destination is no longer a folder");
  Disk disk;
  measure(f.destination, "", disk);
  checkDisk(result, disk, planted, bound);
  std::set<std::string> names;
  for (const auto& entry : planted) names.insert(entry.first);
  checkPrediction(result, predict(f.package, names, l.entryCost, bound), disk);

  edorix::platform::RemoveDir(f.destination);
  expectUnchanged(before, "RemoveDir");
  if (!entriesOf(f.destination).empty()) fail("RemoveDir left something behind");
}

inline void writePackage(const void* data, size_t size) {
  FILE* out = std::fopen(folders().package.c_str(), "wb");
  if (!out) fail("cannot write the package");
  if (size > 0 && std::fwrite(data, 1, size, out) != size) fail("cannot write the package");
  std::fclose(out);
}

}  // namespace fuzz
