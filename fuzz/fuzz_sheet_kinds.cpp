// libFuzzer target: the sheet kinds of a workbook file, from raw bytes read as an Office
// Open XML package or as a compound file with a BIFF workbook stream.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/office/libreoffice/sheet_kinds.h"

namespace {

// The file the reader is given: an unnamed file in EDORIX_FUZZ_TMP (default /dev/shm),
// reached through /proc/self/fd, so that a crash or a timeout leaves nothing behind.
int inputFile() {
  static const int fd = [] {
    const char* folder = std::getenv("EDORIX_FUZZ_TMP");
    const int opened = ::open(folder ? folder : "/dev/shm", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (opened < 0) {
      std::perror("fuzz_sheet_kinds: an unnamed file in EDORIX_FUZZ_TMP");
      abort();
    }
    return opened;
  }();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = inputFile();
  if (::ftruncate(fd, 0) != 0) abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) abort();
  const auto kinds =
      edorix::platform::office::workbookSheetKinds("/proc/self/fd/" + std::to_string(fd));
  // No file of this size can list more sheets than it has bytes.
  if (kinds && kinds->size() > size) abort();
  return 0;
}
