// libFuzzer target: package extraction from raw package bytes (seeded with real
// documents and hostile packages). Links are planted in the destination at names
// real documents use late or not at all, so that their members mostly unpack.
// See extract_harness.h for what every run must hold.
#include <cstdint>

#include "extract_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::writePackage(data, size);
  fuzz::extractAndCheck(/*everyLink=*/false);
  return 0;
}
