#include "detect/unpack.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace edorix::detect {

namespace {

constexpr std::size_t kChunk = 2048;              // the read buffer
constexpr std::size_t kNameBuffer = 260;          // the member-name buffer
constexpr unsigned long kFolderAttribute = 0x10;  // MS-DOS directory attribute

// Where a member lands below the destination: its folder (relative, components
// joined by "/", "" for the destination itself) and its file name.
struct MemberTarget {
  bool safe = false;
  std::string folder;
  std::string fileName;
};

bool isDrive(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') ||
          (component[0] >= 'a' && component[0] <= 'z'));
}

// Splits a member name at "/"; empty and "." components are dropped. A name with a
// ".." component, a leading separator, a drive or a NUL byte is not safe.
MemberTarget targetOf(std::string_view name) {
  MemberTarget target;
  if (name.empty() || name.front() == '/' || name.front() == '\\' ||
      name.find('\0') != std::string_view::npos || isDrive(name))
    return target;
  const auto slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
  target.fileName = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (target.fileName == "..") return target;
  std::size_t start = 0;
  while (start <= folder.size() && !folder.empty()) {
    const auto end = std::min(folder.find('/', start), folder.size());
    const std::string_view component = folder.substr(start, end - start);
    if (component == "..") return target;
    if (!component.empty() && component != ".") {
      if (!target.folder.empty()) target.folder += '/';
      target.folder += component;
    }
    start = end + 1;
  }
  target.safe = true;
  return target;
}

// Copies the open member into the file created last through the one buffer.
UnzipStatus copyMember(void* package, UnpackTarget& target, std::array<char, kChunk>& buffer,
                       ExpansionBudget& budget, UnzipResult& result) {
  for (;;) {
    const int n = unzReadCurrentFile(package, buffer.data(), kChunk);
    if (n == 0) return UnzipStatus::Ok;
    if (n < 0) return UnzipStatus::DamagedPackage;  // an error, never the end
    const auto size = static_cast<std::size_t>(n);
    if (!budget.take(size)) return UnzipStatus::ExpansionBound;
    if (!target.write(buffer.data(), size)) return UnzipStatus::OutputFailed;
    result.bytesWritten += size;
  }
}

// Unpacks the member the package is positioned on. Returns Ok to go on.
UnzipStatus unpackMember(void* package, const unz_file_info64& info, const std::string& name,
                         UnpackTarget& target, std::array<char, kChunk>& buffer,
                         ExpansionBudget& budget, UnzipResult& result) {
  const MemberTarget member = targetOf(name);
  if (!member.safe || info.size_filename > kNameBuffer) {
    ++result.membersSkipped;
    return UnzipStatus::Ok;
  }
  // A name ending in "/" is a folder as well: zips made on Unix mark their folder
  // entries only so, and a file without a name could never be written anyway.
  const bool folderEntry = (info.external_fa & kFolderAttribute) != 0 || member.fileName.empty();
  const int folder = target.openFolder(member.folder, budget);
  if (target.boundHit()) return UnzipStatus::ExpansionBound;
  if (folderEntry) return UnzipStatus::Ok;  // its folder was made on the way; no file
  if (folder < 0) return UnzipStatus::OutputFailed;

  if (unzOpenCurrentFile(package) != UNZ_OK) return UnzipStatus::DamagedPackage;
  if (!budget.takeEntry()) return UnzipStatus::ExpansionBound;
  if (!target.createFile(folder, member.fileName)) return UnzipStatus::OutputFailed;
  ++result.filesWritten;
  UnzipStatus status = copyMember(package, target, buffer, budget, result);
  if (!target.closeFile() && status == UnzipStatus::Ok) status = UnzipStatus::OutputFailed;
  if (status != UnzipStatus::Ok) return status;
  // Closing checks the CRC of data read to its end. A wrong CRC does not stop the
  // extraction: only data that cannot be read does, so a member with a damaged
  // checksum still lands on disk as it reads, and the members after it too.
  const int closed = unzCloseCurrentFile(package);
  if (closed == UNZ_CRCERROR) ++result.crcMismatches;
  return closed == UNZ_OK || closed == UNZ_CRCERROR ? UnzipStatus::Ok : UnzipStatus::DamagedPackage;
}

}  // namespace

void PackageCloser::operator()(void* handle) const { (void)unzClose(handle); }

ExpansionBudget::ExpansionBudget(const UnzipLimits& limits, std::uint64_t packageSize)
    : m_entryCost(limits.entryCost) {
  const std::uint64_t room = UINT64_MAX - limits.floorBytes;
  const bool saturated = limits.ratio != 0 && packageSize > room / limits.ratio;
  m_left = saturated ? UINT64_MAX : limits.floorBytes + packageSize * limits.ratio;
}

bool ExpansionBudget::take(std::uint64_t bytes) {
  if (bytes > m_left) return false;
  m_left -= bytes;
  return true;
}

std::uint64_t boundingSize(const struct stat& st) {
  const auto apparent = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  const auto allocated = static_cast<std::uint64_t>(std::max<blkcnt_t>(st.st_blocks, 0)) * 512;
  return std::min(apparent, allocated);
}

UnzipResult unpackMembers(void* package, std::uint64_t packageSize, const UnzipLimits& limits,
                          UnpackTarget& target) {
  UnzipResult result;
  std::array<char, kChunk> buffer;
  ExpansionBudget budget(limits, packageSize);
  for (;;) {
    unz_file_info64 info{};
    std::array<char, kNameBuffer> name{};
    if (unzGetCurrentFileInfo64(package, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      result.status = UnzipStatus::DamagedPackage;
      break;
    }
    const std::string memberName(name.data(),
                                 std::min<std::size_t>(info.size_filename, kNameBuffer));
    result.status = unpackMember(package, info, memberName, target, buffer, budget, result);
    if (result.status != UnzipStatus::Ok) {
      result.member = memberName;
      break;
    }
    const int next = unzGoToNextFile(package);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    if (next != UNZ_OK) {
      result.status = UnzipStatus::DamagedPackage;
      result.member = memberName;
      break;
    }
  }
  return result;
}

}  // namespace edorix::detect
