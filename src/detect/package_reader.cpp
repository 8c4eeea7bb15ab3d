#include "detect/package_reader.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "detect/classify.h"
#include "detect/metadata.h"
#include "detect/unpack.h"
#include "detect/xml_document.h"
#include "platform/fs.h"

namespace edorix::detect {

namespace {

using platform::UniqueFd;

// The MetadataFolder and the MetadataFile, relative to the UnpackFolder.
constexpr const char* kMetadataFolder = "docProps";
constexpr const char* kMetadataFile = "docProps/app.xml";
// The longest name one folder entry can have (NAME_MAX): longer ones cannot be created.
constexpr std::size_t kMaxNameBytes = 255;

// The document's bytes for minizip: read through one descriptor, never beyond the size
// reported at opening, zeros where the file has shrunk since. A document up to
// kWholeBytes is read in one go; a larger one through a window of kWindowBytes, so
// memory stays small whatever its size.
class PackageSource {
 public:
  PackageSource(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

  // Fills `io` with functions reading this source.
  void describe(zlib_filefunc64_def& io) {
    io = {};
    io.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
    io.zread_file = [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
      return static_cast<uLong>(self(stream).read(static_cast<char*>(buffer), size));
    };
    io.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    io.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return self(stream).m_position; };
    io.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
      return self(stream).seek(offset, origin);
    };
    io.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    io.zerror_file = [](voidpf, voidpf stream) -> int { return self(stream).m_error; };
    io.opaque = this;
  }

  // The system's error number of the first read that failed; 0 while none has.
  int error() const { return m_error; }

 private:
  static constexpr std::uint64_t kWholeBytes = std::uint64_t{4} << 20;
  static constexpr std::uint64_t kWindowBytes = std::uint64_t{64} << 10;

  static PackageSource& self(voidpf stream) { return *static_cast<PackageSource*>(stream); }

  long seek(ZPOS64_T offset, int origin) {
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) offset += m_position;
    if (origin == ZLIB_FILEFUNC_SEEK_END) offset += m_size;
    m_position = offset;
    return 0;
  }

  std::size_t read(char* out, std::size_t wanted) {
    std::size_t done = 0;
    while (done < wanted && m_position < m_size) {
      if (m_position < m_windowStart || m_position >= m_windowStart + m_window.size())
        if (!fill(m_position)) break;
      const std::size_t at = m_position - m_windowStart;
      const std::size_t count = std::min(wanted - done, m_window.size() - at);
      std::memcpy(out + done, m_window.data() + at, count);
      done += count;
      m_position += count;
    }
    return done;
  }

  // Reads the window holding `position` (the whole document when it is small); false
  // when reading fails.
  bool fill(std::uint64_t position) {
    const bool whole = m_size <= kWholeBytes;
    const std::uint64_t start = whole ? 0 : position;
    const std::uint64_t span = whole ? m_size : kWindowBytes;
    m_window.assign(std::min(span, m_size - start), '\0');
    m_windowStart = start;
    for (std::size_t done = 0; done < m_window.size();) {
      const ssize_t n = ::pread(m_fd, m_window.data() + done, m_window.size() - done,
                                static_cast<off_t>(start + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        m_error = errno;
        m_window.clear();
        return false;
      }
      if (n == 0) break;  // shrunk since it was opened: the rest stays zeros
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  int m_fd;
  std::uint64_t m_size;
  std::uint64_t m_position = 0;
  std::vector<char> m_window;
  std::uint64_t m_windowStart = 0;
  int m_error = 0;
};

// The folder tree the unpacking would leave, as names. Of the files only the last
// MetadataFile is remembered: where its member is and how much of it was written.
class MemoryTarget : public UnpackTarget {
 public:
  explicit MemoryTarget(void* package) : m_package(package), m_folders{""} {}

  int openFolder(const std::string& relative, ExpansionBudget& budget) override {
    if (relative.empty()) return 0;
    if (const auto found = m_handles.find(relative); found != m_handles.end()) return found->second;
    const auto slash = relative.rfind('/');
    if (slash != std::string::npos && openFolder(relative.substr(0, slash), budget) < 0) return -1;
    if (relative.size() - (slash == std::string::npos ? 0 : slash + 1) > kMaxNameBytes) return -1;
    if (const auto entry = m_entries.find(relative); entry != m_entries.end()) {
      if (!entry->second) return -1;  // a file stands there
    } else {
      // A new folder the budget cannot pay for does not stay.
      if (!budget.takeEntry()) {
        m_boundHit = true;
        return -1;
      }
      m_entries.emplace(relative, true);
    }
    m_folders.push_back(relative);
    return m_handles.emplace(relative, static_cast<int>(m_folders.size() - 1)).first->second;
  }

  bool boundHit() const override { return m_boundHit; }

  bool createFile(int folder, const std::string& name) override {
    // "." names the folder itself, which cannot be created nor removed as a file.
    if (name.empty() || name == "." || name.size() > kMaxNameBytes) return false;
    const std::string& parent = m_folders[static_cast<std::size_t>(folder)];
    const std::string path = parent.empty() ? name : parent + "/" + name;
    const auto [entry, created] = m_entries.emplace(path, false);
    if (!created && entry->second) return false;  // a folder is never replaced by a file
    m_writingMetadata = path == kMetadataFile;
    if (m_writingMetadata) {
      m_metadata.emplace();
      if (unzGetFilePos64(m_package, &m_metadata->position) != UNZ_OK) m_metadata.reset();
    }
    return true;
  }

  bool write(const char*, std::size_t size) override {
    if (m_writingMetadata && m_metadata) m_metadata->written += size;
    return true;
  }

  bool closeFile() override {
    m_writingMetadata = false;
    return true;
  }

  // True when anything (a folder or a file) stands at `relative`.
  bool exists(const std::string& relative) const { return m_entries.count(relative) > 0; }

  // The metadata reader's document from the MetadataFile as the unpacking left it:
  // none without one (or where a folder stands at its place).
  XmlDocument metadataDocument() const {
    const auto entry = m_entries.find(kMetadataFile);
    if (entry == m_entries.end() || entry->second || !m_metadata) return XmlDocument();
    (void)unzCloseCurrentFile(m_package);
    if (unzGoToFilePos64(m_package, &m_metadata->position) != UNZ_OK ||
        unzOpenCurrentFile(m_package) != UNZ_OK)
      return XmlDocument();
    std::uint64_t left = m_metadata->written;
    return XmlDocument::stream(left, [this, &left](char* buffer, std::size_t capacity) {
      const auto wanted =
          static_cast<unsigned>(std::min<std::uint64_t>({capacity, left, 1u << 30}));
      const int n = wanted == 0 ? 0 : unzReadCurrentFile(m_package, buffer, wanted);
      if (n < 0 || static_cast<unsigned>(n) != wanted) return std::ptrdiff_t{-1};
      left -= wanted;
      return static_cast<std::ptrdiff_t>(n);
    });
  }

 private:
  struct MetadataMember {
    unz64_file_pos position{};
    std::uint64_t written = 0;
  };

  void* m_package;
  std::unordered_map<std::string, bool> m_entries;  // relative path: is a folder
  std::unordered_map<std::string, int> m_handles;   // opened folders
  std::vector<std::string> m_folders;               // by handle; 0 the destination
  std::optional<MetadataMember> m_metadata;
  bool m_writingMetadata = false;
  bool m_boundHit = false;
};

// The text of the first child node called `name` (with or without a prefix).
std::string childText(const XmlDocument& document, const std::string& name) {
  for (const XmlNode& node : document.childNodes()) {
    const auto colon = node.name.rfind(':');
    if (node.name == name || (colon != std::string::npos && node.name.substr(colon + 1) == name))
      return node.text;
  }
  return {};
}

void readPackage(int fd, const struct stat& st, const UnzipLimits& limits,
                 DocumentReading& reading) {
  PackageSource source(fd, static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)));
  zlib_filefunc64_def io;
  source.describe(io);
  const PackageHandle package(unzOpen2_64("", &io));
  if (package) {
    MemoryTarget target(package.get());
    reading.unpacking = unpackMembers(package.get(), boundingSize(st), limits, target);
    if (target.exists(kMetadataFolder) && !source.error()) {
      const XmlDocument metadata = target.metadataDocument();
      reading.rows = ClassifyVersion(metadataLines(metadata));
      reading.application = childText(metadata, "Application");
      reading.appVersion = childText(metadata, "AppVersion");
    }
  } else {
    reading.unpacking.status = UnzipStatus::NotAPackage;
  }
  // A copy that cannot be read through fails as a whole: no rows from half a document.
  if (source.error()) {
    reading = {};
    reading.status = DocumentReading::Status::ReadFailed;
    reading.error = source.error();
  }
}

}  // namespace

std::string DocumentReading::description() const {
  switch (status) {
    case Status::Read:
      return {};
    case Status::NotARegularFile:
      return folder ? "a folder, not a document" : "not a regular file";
    case Status::CannotOpen:
      return std::string("cannot open: ") + std::strerror(error);
    case Status::ReadFailed:
      return std::string("cannot read: ") + std::strerror(error);
  }
  return {};
}

DocumentReading detectDocument(const std::string& document, const UnzipLimits& limits) {
  DocumentReading reading;
  if (isLegacyPath(document)) {
    reading.rows.push_back(kLegacyRow);
    return reading;
  }
  // As the copy opens it: a named pipe or a device must not hang the reading.
  const UniqueFd fd(::open(document.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0) {
    reading.status = DocumentReading::Status::CannotOpen;
    reading.error = errno;
    return reading;
  }
  if (!S_ISREG(st.st_mode)) {
    reading.status = DocumentReading::Status::NotARegularFile;
    reading.folder = S_ISDIR(st.st_mode);
    return reading;
  }
  readPackage(fd.get(), st, limits, reading);
  return reading;
}

}  // namespace edorix::detect
