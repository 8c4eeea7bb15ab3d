#include "detect/unzip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>

#include "detect/unpack.h"
#include "platform/fs.h"

namespace edorix::detect {

namespace {

using platform::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Members written below the destination folder. The folders it has opened are
// kept, so that a folder is created and walked once per package, not once per
// member. Each one is entered with O_NOFOLLOW from its parent, so no link is ever
// followed below the destination.
class DiskTarget : public UnpackTarget {
 public:
  explicit DiskTarget(int destination) : m_destination(destination) {}

  int openFolder(const std::string& relative, ExpansionBudget& budget) override {
    if (relative.empty()) return m_destination;
    if (const auto found = m_open.find(relative); found != m_open.end()) return found->second.get();
    // Keep the number of open descriptors bounded on packages with many folders;
    // parents are reopened below, and only at the top of a request.
    if (m_open.size() >= kMaxOpen && m_depth == 0) m_open.clear();
    const auto slash = relative.rfind('/');
    ++m_depth;
    const int parent =
        slash == std::string::npos ? m_destination : openFolder(relative.substr(0, slash), budget);
    --m_depth;
    if (parent < 0) return -1;
    const std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    if (::mkdirat(parent, leaf.c_str(), 0700) == 0) {
      // A new folder the budget cannot pay for goes again, so none stays past the bound.
      if (!budget.takeEntry()) {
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

  bool boundHit() const override { return m_boundHit; }

  // An entry already there (a member listed twice, a link left behind) is removed as
  // itself and the file created again, so nothing is ever written through a link.
  bool createFile(int folder, const std::string& name) override {
    if (name.empty()) return false;
    m_file = UniqueFd(::openat(folder, name.c_str(), kCreateFlags, 0600));
    if (!m_file && errno == EEXIST && ::unlinkat(folder, name.c_str(), 0) == 0)
      m_file = UniqueFd(::openat(folder, name.c_str(), kCreateFlags, 0600));
    return static_cast<bool>(m_file);
  }

  bool write(const char* data, std::size_t size) override {
    return platform::writeAll(m_file.get(), std::string_view(data, size));
  }

  bool closeFile() override { return ::close(m_file.release()) == 0; }

 private:
  static constexpr std::size_t kMaxOpen = 256;
  int m_destination;
  std::unordered_map<std::string, UniqueFd> m_open;
  UniqueFd m_file;
  int m_depth = 0;
  bool m_boundHit = false;
};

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
  DiskTarget target(destinationFd.get());
  return unpackMembers(handle.get(), boundingSize(opener.st), limits, target);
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
