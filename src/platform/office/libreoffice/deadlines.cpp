#include "platform/office/libreoffice/deadlines.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace edorix::platform::office {
namespace {

// A deadline: a base for the fixed part of the call (the office's own start-up of a
// component, a slow disk, a busy machine) and seconds per MiB of work size.
struct Allowance {
  double baseSeconds;
  double secondsPerMiB;
};

// What the figures rest on: LibreOffice 7.4 measured on an 8-core machine shared with
// other builds (load average 7 to 9), one office, each document alone:
//
//   document                                       work size   load     export
//   workbook, 400,000 rows x 6 columns (.xlsx)     115 MiB     5.7 s    74 s
//   workbook, 100,000 rows x 6 columns (.xlsx)      28 MiB     1.8 s    14 s
//   workbook, 50,000 rows x 6 columns (.xls)         5 MiB     1.0 s     7.0 s
//   text, 100,000 paragraphs, ~2,500 pages (.docx)  12 MiB    66 s      21 s
//   presentation with pictures (.pptx)               2.8 MiB   1.7 s     0.3 s
//   presentation, 1.8 MiB unpacked (.pptx)           1.8 MiB   0.9 s     0.6 s
//
// so per MiB of work size: a workbook loads in up to 0.2 s and exports in up to 1.4 s
// (.xls; 0.65 s for .xlsx), a text loads in 5.4 s (its layout is the work) and exports
// in 1.7 s, a presentation loads in 0.6 s and exports in 0.35 s. Closing took at most
// 0.5 s, and every property call or sheet listing under 0.05 s, even on the largest
// workbook. The allowances below give each about five times the worst rate seen, so
// that a slower or busier machine is not taken for a hung office: the 400,000-row
// workbook may export for 12 minutes (it took 114 s on a slower machine), and a small
// document still gets a minute. A hung office is recognised within the base for every
// call that is not a load or an output.
Allowance allowance(CallKind kind, AutomationKind application) {
  switch (kind) {
    case CallKind::Small:
    case CallKind::Close:
      return {30, 0.25};
    case CallKind::Load:
      switch (application) {
        case AutomationKind::Excel:
          return {30, 1};
        case AutomationKind::Word:
          return {30, 25};
        case AutomationKind::PowerPoint:
          return {30, 3};
      }
      break;
    case CallKind::Output:
      switch (application) {
        case AutomationKind::Excel:
          return {60, 6};
        case AutomationKind::Word:
          return {60, 8};
        case AutomationKind::PowerPoint:
          return {60, 2};
      }
      break;
  }
  return {60, 25};
}

// A zip package lists at most this many members for its work size; more is no document.
constexpr int kMaxMembers = 100000;

struct UnzipCloser {
  void operator()(void* file) const { unzClose(file); }
};

}  // namespace

std::chrono::milliseconds callDeadline(CallKind kind, AutomationKind application,
                                       std::uint64_t workBytes, double scale) {
  const Allowance a = allowance(kind, application);
  const double mib = static_cast<double>(workBytes) / (1024.0 * 1024.0);
  const double longest = static_cast<double>(kLongestDeadline.count());
  const double seconds = std::min(a.baseSeconds + a.secondsPerMiB * mib, longest);
  const double ms = seconds * 1000.0 * std::max(scale, 0.0);
  return std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(ms)));
}

std::uint64_t documentWorkBytes(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
  const std::unique_ptr<void, UnzipCloser> zip(unzOpen64(path.c_str()));
  if (!zip) return fileBytes;
  // The sizes the central directory declares; a package that declares absurd sizes
  // only reaches the longest deadline.
  std::uint64_t unpacked = 0;
  int status = unzGoToFirstFile(zip.get());
  for (int members = 0; status == UNZ_OK && members < kMaxMembers; ++members) {
    unz_file_info64 member{};
    if (unzGetCurrentFileInfo64(zip.get(), &member, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    constexpr std::uint64_t kCap = std::uint64_t{1} << 50;
    unpacked =
        member.uncompressed_size >= kCap - unpacked ? kCap : unpacked + member.uncompressed_size;
    status = unzGoToNextFile(zip.get());
  }
  return std::max(fileBytes, unpacked);
}

}  // namespace edorix::platform::office
