#pragma once

#include <optional>

namespace edorix::platform::office {

// Portrait paper size in 1/100 mm.
struct PaperSize {
  int width = 0;
  int height = 0;
};

// The size of an Excel paper code (8 A3, 9 A4, 10 A4Small, 11 A5, 270 A0, 271 A1,
// 272 A2); nullopt for any other code.
std::optional<PaperSize> paperSizeForCode(int code);

}  // namespace edorix::platform::office
