#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One stream of a compound file, the container of legacy Office documents (.xls, .doc,
// .ppt), read in place. Every structure of the file is checked before it is followed:
// a chain that loops, points outside the file or ends early makes the file unreadable,
// never a crash or an endless walk.
namespace edorix::platform::office {

class CompoundStream {
 public:
  // The stream `name` (letter case ignored, ASCII names only) directly in the root
  // storage of the compound file at `path`; nullopt when the file is no compound file,
  // is damaged, or has no such stream.
  static std::optional<CompoundStream> open(const std::string& path, std::string_view name);

  // The stream's size in bytes.
  std::uint64_t size() const { return m_size; }
  // Reads `length` bytes at `offset` into *out; false when they are not all there.
  bool read(std::uint64_t offset, std::size_t length, std::string* out) const;

  // The open file the stream is read from (opaque outside the reader).
  struct File;

 private:
  CompoundStream(std::shared_ptr<File> file, std::vector<std::uint64_t> sectors,
                 std::uint32_t sectorSize, std::uint64_t size);

  std::shared_ptr<File> m_file;
  std::vector<std::uint64_t> m_sectors;  // file offset of each sector of the stream, in order
  std::uint32_t m_sectorSize = 0;
  std::uint64_t m_size = 0;
};

}  // namespace edorix::platform::office
