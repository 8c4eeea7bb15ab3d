// libFuzzer target: package extraction from well-formed packages whose member
// names, attributes and sizes come from the input, so that name handling, folder
// creation, links and the expansion bound are explored rather than the zip
// format. Input: records of [flags][name length][name][size, 2 bytes][fill byte]:
// flags bit 0 marks a folder entry (attribute 0x10); a member holds `size` * 16
// copies of the fill byte; a name ends at its first NUL byte. Every planted link
// is there. See extract_harness.h for what every run must hold.
#include <minizip/zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "extract_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zipFile zip = zipOpen64(fuzz::folders().package.c_str(), APPEND_STATUS_CREATE);
  if (!zip) abort();
  size_t at = 0;
  static std::array<char, 4096> fill;
  while (at + 2 <= size) {
    const uint8_t flags = data[at];
    const size_t nameLength = data[at + 1];
    at += 2;
    if (at + nameLength + 3 > size) break;
    const std::string name(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    size_t count = (size_t{data[at]} | size_t{data[at + 1]} << 8) * 16;
    fill.fill(static_cast<char>(data[at + 2]));
    at += 3;
    zip_fileinfo info{};
    info.external_fa = (flags & 1) ? 0x10 : 0;
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              1, 1) != ZIP_OK)
      break;
    for (size_t part = 0; count > 0; count -= part) {
      part = std::min(count, fill.size());
      if (zipWriteInFileInZip(zip, fill.data(), static_cast<unsigned>(part)) != ZIP_OK) abort();
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) abort();
  }
  if (zipClose(zip, nullptr) != ZIP_OK) abort();
  fuzz::extractAndCheck(/*everyLink=*/true);
  return 0;
}
