#include "platform/office/libreoffice/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

namespace edorix::platform::office {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

std::uint32_t u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint16_t u16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

bool nameMatches(const std::string& entry, std::string_view name) {
  // The name is UTF-16LE, its length in bytes given with the terminating zero.
  const std::size_t bytes = u16(entry, 64);
  if (bytes < 2 || bytes > 64 || (bytes - 2) / 2 != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned low = static_cast<unsigned char>(entry[2 * i]);
    const unsigned high = static_cast<unsigned char>(entry[2 * i + 1]);
    auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (high != 0 || lower(low) != lower(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

struct CompoundStream::File {
  int fd = -1;
  std::uint64_t size = 0;
  ~File() {
    if (fd >= 0) close(fd);
  }
  bool read(std::uint64_t offset, std::size_t length, char* out) const {
    if (offset > size || length > size - offset) return false;
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
};

namespace {

// The structures of one compound file: its allocation table and sector geometry.
class Reader {
 public:
  explicit Reader(std::shared_ptr<CompoundStream::File> file) : m_file(std::move(file)) {}

  bool readHeader() {
    m_header.assign(512, '\0');
    if (!m_file->read(0, 512, m_header.data())) return false;
    if (std::memcmp(m_header.data(), kSignature, 8) != 0) return false;
    const unsigned shift = u16(m_header, 30);
    const unsigned miniShift = u16(m_header, 32);
    if ((shift != 9 && shift != 12) || miniShift != 6) return false;
    m_sectorSize = 1u << shift;
    m_miniSectorSize = 1u << miniShift;
    m_sectorCount = m_file->size / m_sectorSize;  // the header takes the first sector's place
    return readAllocationTable();
  }

  // File offsets of the sectors of the chain from `start`; false when the chain loops,
  // leaves the table or the file, or holds fewer than `needed` sectors.
  bool chain(std::uint32_t start, std::uint64_t needed, std::vector<std::uint64_t>* out) const {
    out->clear();
    std::uint32_t sector = start;
    while (out->size() < needed) {
      if (sector >= m_fat.size() || sector >= m_sectorCount || out->size() >= m_fat.size())
        return false;
      out->push_back((static_cast<std::uint64_t>(sector) + 1) * m_sectorSize);
      sector = m_fat[sector];
    }
    return true;
  }

  // A chain of unknown length, to its end.
  bool wholeChain(std::uint32_t start, std::vector<std::uint64_t>* out) const {
    out->clear();
    for (std::uint32_t sector = start; sector != kEndOfChain; sector = m_fat[sector]) {
      if (sector >= m_fat.size() || sector >= m_sectorCount || out->size() >= m_fat.size())
        return false;
      out->push_back((static_cast<std::uint64_t>(sector) + 1) * m_sectorSize);
    }
    return true;
  }

  bool readChain(const std::vector<std::uint64_t>& sectors, std::string* out) const {
    out->assign(sectors.size() * m_sectorSize, '\0');
    for (std::size_t i = 0; i < sectors.size(); ++i) {
      if (!m_file->read(sectors[i], m_sectorSize, out->data() + i * m_sectorSize)) return false;
    }
    return true;
  }

  std::uint32_t sectorSize() const { return m_sectorSize; }
  std::uint32_t miniSectorSize() const { return m_miniSectorSize; }
  const std::string& header() const { return m_header; }

 private:
  bool readAllocationTable() {
    const std::uint32_t fatSectors = u32(m_header, 44);
    if (fatSectors > m_sectorCount) return false;
    // Where the table's sectors are: 109 places in the header, then a chain of its own.
    std::vector<std::uint32_t> places;
    for (std::size_t i = 0; i < 109 && places.size() < fatSectors; ++i) {
      places.push_back(u32(m_header, 76 + 4 * i));
    }
    std::uint32_t next = u32(m_header, 68);
    std::string sector(m_sectorSize, '\0');
    std::set<std::uint32_t> seen;
    while (places.size() < fatSectors) {
      if (next >= m_sectorCount || !seen.insert(next).second) return false;
      if (!m_file->read((std::uint64_t{next} + 1) * m_sectorSize, m_sectorSize, sector.data()))
        return false;
      const std::size_t perSector = m_sectorSize / 4 - 1;
      for (std::size_t i = 0; i < perSector && places.size() < fatSectors; ++i) {
        places.push_back(u32(sector, 4 * i));
      }
      next = u32(sector, m_sectorSize - 4);
    }
    m_fat.clear();
    m_fat.reserve(std::size_t{fatSectors} * (m_sectorSize / 4));
    for (const std::uint32_t place : places) {
      if (place >= m_sectorCount) return false;
      if (!m_file->read((std::uint64_t{place} + 1) * m_sectorSize, m_sectorSize, sector.data()))
        return false;
      for (std::size_t i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(sector, 4 * i));
    }
    return true;
  }

  std::shared_ptr<CompoundStream::File> m_file;
  std::string m_header;
  std::uint32_t m_sectorSize = 512;
  std::uint32_t m_miniSectorSize = 64;
  std::uint64_t m_sectorCount = 0;
  std::vector<std::uint32_t> m_fat;
};

// The directory entry named `name` among the children of the root storage: a walk of
// the root's tree of siblings, each entry visited once.
std::optional<std::string> findInRoot(const std::string& directory, std::string_view name) {
  const std::size_t entries = directory.size() / kDirectoryEntrySize;
  auto entry = [&](std::uint32_t id) {
    return directory.substr(std::size_t{id} * kDirectoryEntrySize, kDirectoryEntrySize);
  };
  if (entries == 0 || static_cast<std::uint8_t>(directory[66]) != kRootEntry) return std::nullopt;
  std::vector<std::uint32_t> pending{u32(directory, 76)};
  std::set<std::uint32_t> seen;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id == kNoStream) continue;
    if (id >= entries || !seen.insert(id).second) return std::nullopt;
    const std::string e = entry(id);
    if (static_cast<std::uint8_t>(e[66]) == kStreamEntry && nameMatches(e, name)) return e;
    pending.push_back(u32(e, 68));  // left sibling
    pending.push_back(u32(e, 72));  // right sibling
  }
  return std::nullopt;
}

}  // namespace

CompoundStream::CompoundStream(std::shared_ptr<File> file, std::vector<std::uint64_t> sectors,
                               std::uint32_t sectorSize, std::uint64_t size)
    : m_file(std::move(file)),
      m_sectors(std::move(sectors)),
      m_sectorSize(sectorSize),
      m_size(size) {}

std::optional<CompoundStream> CompoundStream::open(const std::string& path, std::string_view name) {
  auto file = std::make_shared<File>();
  file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat info {};
  if (file->fd < 0 || fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  file->size = static_cast<std::uint64_t>(info.st_size);
  Reader reader(file);
  if (!reader.readHeader()) return std::nullopt;
  const std::string& header = reader.header();

  std::vector<std::uint64_t> sectors;
  std::string directory;
  if (!reader.wholeChain(u32(header, 48), &sectors) || !reader.readChain(sectors, &directory))
    return std::nullopt;
  const auto entry = findInRoot(directory, name);
  if (!entry) return std::nullopt;
  const std::uint32_t start = u32(*entry, 116);
  std::uint64_t size = u32(*entry, 120);
  if (reader.sectorSize() == 4096) size |= std::uint64_t{u32(*entry, 124)} << 32;
  if (size > file->size) return std::nullopt;

  if (size >= u32(header, 56)) {  // at or above the cutoff: regular sectors
    const std::uint64_t needed = (size + reader.sectorSize() - 1) / reader.sectorSize();
    if (!reader.chain(start, needed, &sectors)) return std::nullopt;
    return CompoundStream(file, std::move(sectors), reader.sectorSize(), size);
  }
  // A small stream lives in the mini stream (the root entry's own chain), in 64-byte
  // sectors chained by the mini allocation table.
  std::vector<std::uint64_t> rootSectors;
  std::vector<std::uint64_t> miniFatSectors;
  std::string miniFat;
  if (!reader.wholeChain(u32(directory, 116), &rootSectors) ||
      !reader.wholeChain(u32(header, 60), &miniFatSectors) ||
      !reader.readChain(miniFatSectors, &miniFat))
    return std::nullopt;
  const std::uint64_t needed = (size + reader.miniSectorSize() - 1) / reader.miniSectorSize();
  const std::uint32_t perSector = reader.sectorSize() / reader.miniSectorSize();
  std::vector<std::uint64_t> miniSectors;
  std::uint32_t mini = start;
  while (miniSectors.size() < needed) {
    if (std::uint64_t{mini} * 4 + 4 > miniFat.size() || mini / perSector >= rootSectors.size() ||
        miniSectors.size() >= miniFat.size() / 4)
      return std::nullopt;
    miniSectors.push_back(rootSectors[mini / perSector] +
                          std::uint64_t{mini % perSector} * reader.miniSectorSize());
    mini = u32(miniFat, std::size_t{mini} * 4);
  }
  return CompoundStream(file, std::move(miniSectors), reader.miniSectorSize(), size);
}

bool CompoundStream::read(std::uint64_t offset, std::size_t length, std::string* out) const {
  out->assign(length, '\0');
  if (offset > m_size || length > m_size - offset) return false;
  std::size_t done = 0;
  while (done < length) {
    const std::uint64_t at = offset + done;
    const std::size_t index = static_cast<std::size_t>(at / m_sectorSize);
    const std::size_t within = static_cast<std::size_t>(at % m_sectorSize);
    const std::size_t part = std::min<std::size_t>(length - done, m_sectorSize - within);
    if (index >= m_sectors.size() ||
        !m_file->read(m_sectors[index] + within, part, out->data() + done))
      return false;
    done += part;
  }
  return true;
}

}  // namespace edorix::platform::office
