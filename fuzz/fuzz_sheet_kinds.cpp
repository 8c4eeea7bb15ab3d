// libFuzzer target: the sheet kinds of a workbook file, from raw bytes read as an Office
// Open XML package or as a compound file with a BIFF workbook stream.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/office/libreoffice/sheet_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    const char* folder = std::getenv("EDORIX_FUZZ_TMP");
    return std::string(folder ? folder : "/dev/shm") + "/edorix-fuzz-sheets-" +
           std::to_string(getpid()) + ".xls";
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);
  const auto kinds = edorix::platform::office::workbookSheetKinds(path);
  // No file of this size can list more sheets than it has bytes.
  if (kinds && kinds->size() > size) abort();
  std::remove(path.c_str());
  return 0;
}
