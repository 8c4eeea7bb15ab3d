// What an extraction must report, worked out by reading the package on its own:
// the harness walks the members in order with minizip, applies the documented
// name rule and the expansion bound (floorBytes + ratio × package size, entryCost
// per file and folder created), and follows the package as far as the outcome is
// certain. Names the rule leaves open (a "." or empty component, a backslash, a
// colon, a NUL, a component too long for a file name), a folder entry where a file
// or link is, and damaged data end the prediction without a verdict.
#pragma once

#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "detect/unzip.h"

namespace fuzz {

enum class NameKind {
  Plain,    // unpacked below the destination where the name says
  Refused,  // ".." component, absolute, a drive, or too long: skipped
  Unclear,  // the rule leaves open how it is handled
};

struct MemberName {
  NameKind kind = NameKind::Unclear;
  std::vector<std::string> components;  // of a Plain name
  bool folderName = false;              // a Plain name ending in "/"
};

// Classifies a member name as the extraction contract describes it.
inline MemberName classifyName(std::string_view name, std::size_t storedLength) {
  MemberName out;
  constexpr std::size_t kNameBuffer = 260;
  if (storedLength > kNameBuffer || name.empty() || name.front() == '/' || name.front() == '\\') {
    out.kind = NameKind::Refused;
    return out;
  }
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    out.kind = NameKind::Refused;
    return out;
  }
  out.folderName = name.back() == '/';
  const std::string_view body = out.folderName ? name.substr(0, name.size() - 1) : name;
  bool clear = storedLength < kNameBuffer;
  std::size_t start = 0;
  for (;;) {
    const auto end = std::min(body.find('/', start), body.size());
    const std::string_view component = body.substr(start, end - start);
    if (component == "..") {
      out.kind = NameKind::Refused;
      out.components.clear();
      return out;
    }
    constexpr std::size_t kNameMax = 255;  // the longest name a folder can hold
    if (component.empty() || component == "." || component.size() > kNameMax ||
        component.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos)
      clear = false;
    out.components.emplace_back(component);
    if (end == body.size()) break;
    start = end + 1;
  }
  if (!clear) out.components.clear();
  out.kind = clear ? NameKind::Plain : NameKind::Unclear;
  return out;
}

// The verdict: the status the extraction must end with, when certain, the member
// it stops at, the counts it reports, and for a package unpacked completely what
// must be on disk afterwards.
struct Prediction {
  std::optional<edorix::detect::UnzipStatus> status;
  std::string member;                          // where it stops, unless Ok
  std::map<std::string, std::uint64_t> files;  // relative path -> size of its last member
  std::set<std::string> folders;
  int filesWritten = 0;  // files created, a name listed twice counting twice
  int membersSkipped = 0;
  std::uint64_t bytesWritten = 0;
};

// The state of a prediction between members.
struct ModelState {
  std::set<std::string> links;  // planted links still in place at the top level
  std::uint64_t entryCost = 0;
  std::uint64_t bound = 0;
  std::uint64_t cost = 0;
  // Charges one more entry or some bytes; false once past the bound.
  bool charge(std::uint64_t amount) {
    cost += amount;
    return cost <= bound;
  }
};

// What one member does to the prediction.
enum class Step { Next, Stop, NoVerdict };

// Follows the member with a Plain name that `zip` is positioned on, in the order
// the extraction takes: its folders (each new one charged), then for a file its
// data (opened, charged as an entry, created, copied in 2048-byte chunks).
inline Step plainMember(unzFile zip, const unz_file_info64& info, const MemberName& name,
                        ModelState& state, Prediction& p) {
  using edorix::detect::UnzipStatus;
  const auto stop = [&](UnzipStatus status) {
    p.status = status;
    return Step::Stop;
  };
  const bool folderEntry = name.folderName || (info.external_fa & 0x10) != 0;
  // A folder entry without the trailing "/" is read differently by different
  // tools: no verdict.
  if (folderEntry && !name.folderName) return Step::NoVerdict;
  const std::size_t folderDepth = name.components.size() - (folderEntry ? 0 : 1);
  std::string path;
  for (std::size_t i = 0; i < folderDepth; ++i) {
    path += (i ? "/" : "") + name.components[i];
    // A file or link where a folder should be stops a file member; nothing is said
    // about a folder entry there.
    if (p.files.count(path) > 0 || (i == 0 && state.links.count(path) > 0))
      return folderEntry ? Step::NoVerdict : stop(UnzipStatus::OutputFailed);
    if (p.folders.insert(path).second && !state.charge(state.entryCost))
      return stop(UnzipStatus::ExpansionBound);
  }
  if (folderEntry) return Step::Next;
  path += (folderDepth ? "/" : "") + name.components.back();
  if (unzOpenCurrentFile(zip) != UNZ_OK) return Step::NoVerdict;
  if (!state.charge(state.entryCost)) return stop(UnzipStatus::ExpansionBound);
  if (p.folders.count(path) > 0) return stop(UnzipStatus::OutputFailed);
  if (folderDepth == 0) state.links.erase(path);  // replaced, never written through
  ++p.filesWritten;
  std::array<char, 2048> chunk{};  // the documented size of the extraction's reads
  std::uint64_t size = 0;
  int n = 0;
  while ((n = unzReadCurrentFile(zip, chunk.data(), chunk.size())) > 0) {
    if (!state.charge(static_cast<std::uint64_t>(n))) return stop(UnzipStatus::ExpansionBound);
    size += static_cast<std::uint64_t>(n);
    p.bytesWritten += static_cast<std::uint64_t>(n);
  }
  // Damaged data or a failed CRC: how far extraction goes on is not the model's
  // business.
  if (n < 0 || unzCloseCurrentFile(zip) != UNZ_OK) return Step::NoVerdict;
  p.files[path] = size;
  return Step::Next;
}

// Follows `package` member by member. `links` are the names planted in the
// destination (each replaced by a file member of that name); `bound` is the
// expansion bound. Reads at most one chunk past the bound.
inline Prediction predict(const std::string& package, std::set<std::string> links,
                          std::uint64_t entryCost, std::uint64_t bound) {
  using edorix::detect::UnzipStatus;
  Prediction p;
  unzFile zip = unzOpen64(package.c_str());
  if (!zip) {
    p.status = UnzipStatus::NotAPackage;
    return p;
  }
  ModelState state{std::move(links), entryCost, bound};
  for (;;) {
    unz_file_info64 info{};
    std::array<char, 1024> raw{};
    if (unzGetCurrentFileInfo64(zip, &info, raw.data(), raw.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    const std::size_t stored = static_cast<std::size_t>(info.size_filename);
    p.member.assign(raw.data(), std::min<std::size_t>(stored, raw.size()));
    const MemberName name = classifyName(p.member, stored);
    if (name.kind == NameKind::Unclear) break;
    if (name.kind == NameKind::Refused) ++p.membersSkipped;
    const Step step =
        name.kind == NameKind::Plain ? plainMember(zip, info, name, state, p) : Step::Next;
    if (step != Step::Next) break;
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) {
      p.status = UnzipStatus::Ok;
      p.member.clear();
      break;
    }
    if (next != UNZ_OK) break;
  }
  unzClose(zip);
  return p;
}

}  // namespace fuzz
