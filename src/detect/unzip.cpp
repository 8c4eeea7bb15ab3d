#include "detect/unzip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/fs.h"

namespace edorix::detect {

namespace {

using platform::UniqueFd;

constexpr std::size_t kChunk = 2048;              // the read buffer
constexpr std::size_t kNameBuffer = 260;          // the member-name buffer
constexpr unsigned long kFolderAttribute = 0x10;  // MS-DOS directory attribute
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// unzClose on a package that was only read loses nothing, so its result matters
// to no caller.
struct PackageCloser {
  void operator()(void* handle) const { (void)unzClose(handle); }
};
using PackageHandle = std::unique_ptr<void, PackageCloser>;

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

// The expansion budget of one extraction.
class Budget {
 public:
  Budget(const UnzipLimits& limits, std::uint64_t packageSize) : m_entryCost(limits.entryCost) {
    const std::uint64_t room = UINT64_MAX - limits.floorBytes;
    const bool saturated = limits.ratio != 0 && packageSize > room / limits.ratio;
    m_left = saturated ? UINT64_MAX : limits.floorBytes + packageSize * limits.ratio;
  }
  bool take(std::uint64_t bytes) {
    if (bytes > m_left) return false;
    m_left -= bytes;
    return true;
  }
  bool takeEntry() { return take(m_entryCost); }

 private:
  std::uint64_t m_left = 0;
  std::uint64_t m_entryCost;
};

// The folders below the destination that this extraction has opened, so that a
// folder is created and walked once per package, not once per member. Each one is
// entered with O_NOFOLLOW from its parent, so no link is ever followed below the
// destination.
class FolderCache {
 public:
  FolderCache(int destination, Budget& budget) : m_destination(destination), m_budget(budget) {}

  // The open folder for a relative path, created with its parents when missing;
  // -1 when a level cannot be created (or is not a folder) or the budget ran out.
  int open(const std::string& relative) {
    if (relative.empty()) return m_destination;
    if (const auto found = m_open.find(relative); found != m_open.end()) return found->second.get();
    // Keep the number of open descriptors bounded on packages with many folders;
    // parents are reopened below, and only at the top of a request.
    if (m_open.size() >= kMaxOpen && m_depth == 0) m_open.clear();
    const auto slash = relative.rfind('/');
    ++m_depth;
    const int parent = slash == std::string::npos ? m_destination : open(relative.substr(0, slash));
    --m_depth;
    if (parent < 0) return -1;
    const std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (::mkdirat(parent, leaf.c_str(), 0700) == 0) {
      // A new folder the budget cannot pay for goes again, so none stays past the bound.
      if (!m_budget.takeEntry()) {
        ::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR);
        m_boundHit = true;
        return -1;
      }
    } else if (errno != EEXIST) {
      return -1;
    }
    UniqueFd fd(::openat(parent, leaf.c_str(), kFolderFlags));
    if (!fd) return -1;
    return m_open.emplace(relative, std::move(fd)).first->second.get();
  }

  bool boundHit() const { return m_boundHit; }

 private:
  static constexpr std::size_t kMaxOpen = 256;
  int m_destination;
  Budget& m_budget;
  std::unordered_map<std::string, UniqueFd> m_open;
  int m_depth = 0;
  bool m_boundHit = false;
};

// Creates the file `name` new in `folder`. An entry already there (a member listed
// twice, a link left behind) is removed as itself and the file created again, so
// nothing is ever written through a link.
UniqueFd createFile(int folder, const std::string& name) {
  if (name.empty()) return UniqueFd();
  UniqueFd fd(::openat(folder, name.c_str(), kCreateFlags, 0600));
  if (!fd && errno == EEXIST && ::unlinkat(folder, name.c_str(), 0) == 0)
    fd = UniqueFd(::openat(folder, name.c_str(), kCreateFlags, 0600));
  return fd;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the open member into `out` through the one buffer.
UnzipStatus copyMember(void* package, int out, std::array<char, kChunk>& buffer, Budget& budget,
                       UnzipResult& result) {
  for (;;) {
    const int n = unzReadCurrentFile(package, buffer.data(), kChunk);
    if (n == 0) return UnzipStatus::Ok;
    if (n < 0) return UnzipStatus::DamagedPackage;  // an error, never the end
    const auto size = static_cast<std::size_t>(n);
    if (!budget.take(size)) return UnzipStatus::ExpansionBound;
    if (!writeAll(out, buffer.data(), size)) return UnzipStatus::OutputFailed;
    result.bytesWritten += size;
  }
}

// Unpacks the member the package is positioned on. Returns Ok to go on.
UnzipStatus unpackMember(void* package, const unz_file_info64& info, const std::string& name,
                         FolderCache& folders, std::array<char, kChunk>& buffer, Budget& budget,
                         UnzipResult& result) {
  const MemberTarget target = targetOf(name);
  if (!target.safe || info.size_filename > kNameBuffer) {
    ++result.membersSkipped;
    return UnzipStatus::Ok;
  }
  // A name ending in "/" is a folder as well: zips made on Unix mark their folder
  // entries only so, and a file without a name could never be written anyway.
  const bool folderEntry = (info.external_fa & kFolderAttribute) != 0 || target.fileName.empty();
  const int folder = folders.open(target.folder);
  if (folders.boundHit()) return UnzipStatus::ExpansionBound;
  if (folderEntry) return UnzipStatus::Ok;  // its folder was made on the way; no file
  if (folder < 0) return UnzipStatus::OutputFailed;

  if (unzOpenCurrentFile(package) != UNZ_OK) return UnzipStatus::DamagedPackage;
  if (!budget.takeEntry()) return UnzipStatus::ExpansionBound;
  UniqueFd out = createFile(folder, target.fileName);
  if (!out) return UnzipStatus::OutputFailed;
  ++result.filesWritten;
  UnzipStatus status = copyMember(package, out.get(), buffer, budget, result);
  if (::close(out.release()) != 0 && status == UnzipStatus::Ok) status = UnzipStatus::OutputFailed;
  if (status != UnzipStatus::Ok) return status;
  // Closing checks the CRC of data read to its end. A wrong CRC does not stop the
  // extraction: only data that cannot be read does, so a member with a damaged
  // checksum still lands on disk as it reads, and the members after it too.
  const int closed = unzCloseCurrentFile(package);
  if (closed == UNZ_CRCERROR) ++result.crcMismatches;
  return closed == UNZ_OK || closed == UNZ_CRCERROR ? UnzipStatus::Ok : UnzipStatus::DamagedPackage;
}

// Opens the package for minizip without following a link at its path, and keeps
// what fstat says of the very file that is read.
struct PackageOpener {
  int folder = AT_FDCWD;  // where a relative path starts
  struct stat st {};
  bool opened = false;

  static voidpf open(voidpf opaque, const void* path, int /*mode*/) {
    auto* self = static_cast<PackageOpener*>(opaque);
    UniqueFd fd(
        ::openat(self->folder, static_cast<const char*>(path), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &self->st) != 0 || !S_ISREG(self->st.st_mode)) return nullptr;
    FILE* file = ::fdopen(fd.get(), "rb");
    if (file) {
      (void)fd.release();  // the stream owns the descriptor now
      self->opened = true;
    }
    return file;
  }
};

// The size the expansion bound is based on: the smaller of the apparent size and
// the space the file takes on disk, so a sparse hole in front of a zip (which
// costs nothing) cannot raise the bound.
std::uint64_t boundingSize(const struct stat& st) {
  const auto apparent = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  const auto allocated = static_cast<std::uint64_t>(std::max<blkcnt_t>(st.st_blocks, 0)) * 512;
  return std::min(apparent, allocated);
}

}  // namespace

std::string UnzipResult::description() const {
  std::string text;
  switch (status) {
    case UnzipStatus::Ok:
      text = "unpacked";
      break;
    case UnzipStatus::NotAPackage:
      return "not a zip package";
    case UnzipStatus::DestinationUnavailable:
      return "destination folder unavailable";
    case UnzipStatus::DamagedPackage:
      text = "damaged member " + member;
      break;
    case UnzipStatus::OutputFailed:
      text = "cannot write member " + member;
      break;
    case UnzipStatus::ExpansionBound:
      text = "expansion bound reached at member " + member;
      break;
  }
  text +=
      " (" + std::to_string(filesWritten) + " files, " + std::to_string(bytesWritten) + " bytes";
  if (membersSkipped > 0) text += ", " + std::to_string(membersSkipped) + " unsafe names skipped";
  if (crcMismatches > 0) text += ", " + std::to_string(crcMismatches) + " CRC mismatches";
  return text + ")";
}

namespace {

// Unpacks the package `package` (relative to `packageFolder`) into the folder
// `openDestination` gives, which is called only once the package has been opened.
UnzipResult unzip(int packageFolder, const std::string& package, const UnzipLimits& limits,
                  const std::function<UniqueFd()>& openDestination) {
  UnzipResult result;
  std::array<char, kChunk> buffer;
  PackageOpener opener;
  opener.folder = packageFolder;
  zlib_filefunc64_def io{};
  fill_fopen64_filefunc(&io);
  io.zopen64_file = &PackageOpener::open;
  io.opaque = &opener;
  PackageHandle handle(unzOpen2_64(package.c_str(), &io));
  if (!handle) {
    result.status = UnzipStatus::NotAPackage;
    return result;
  }

  const UniqueFd destinationFd = openDestination();
  if (!destinationFd) {
    result.status = UnzipStatus::DestinationUnavailable;
    return result;
  }
  Budget budget(limits, boundingSize(opener.st));
  FolderCache folders(destinationFd.get(), budget);

  for (;;) {
    unz_file_info64 info{};
    std::array<char, kNameBuffer> name{};
    if (unzGetCurrentFileInfo64(handle.get(), &info, name.data(), name.size(), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
      result.status = UnzipStatus::DamagedPackage;
      break;
    }
    const std::string memberName(name.data(),
                                 std::min<std::size_t>(info.size_filename, kNameBuffer));
    result.status = unpackMember(handle.get(), info, memberName, folders, buffer, budget, result);
    if (result.status != UnzipStatus::Ok) {
      result.member = memberName;
      break;
    }
    const int next = unzGoToNextFile(handle.get());
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    if (next != UNZ_OK) {
      result.status = UnzipStatus::DamagedPackage;
      result.member = memberName;
      break;
    }
  }
  return result;
}

}  // namespace

UnzipResult UnzipToFolder(const std::string& destination, const std::string& package,
                          const UnzipLimits& limits) {
  return unzip(AT_FDCWD, package, limits, [&destination] {
    // A link at the destination itself is not followed either.
    constexpr int kDestinationFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::open(destination.c_str(), kDestinationFlags));
    if (!fd && errno == ENOENT)
      fd = UniqueFd(::open(platform::CreateFolderPath(destination).c_str(), kDestinationFlags));
    return fd;
  });
}

UnzipResult UnzipToFolder(int folderFd, const std::string& destination,
                          const std::string& packageName, const UnzipLimits& limits) {
  return unzip(folderFd, packageName, limits, [folderFd, &destination] {
    return platform::openFolderBelow(folderFd, destination, 0700).fd;
  });
}

}  // namespace edorix::detect
