#include "platform/office/paper.h"

namespace edorix::platform::office {

std::optional<PaperSize> paperSizeForCode(int code) {
  switch (code) {
    case 270:
      return PaperSize{84100, 118900};  // A0
    case 271:
      return PaperSize{59400, 84100};  // A1
    case 272:
      return PaperSize{42000, 59400};  // A2
    case 8:
      return PaperSize{29700, 42000};  // A3
    case 9:                            // A4
    case 10:
      return PaperSize{21000, 29700};  // A4Small: A4 paper
    case 11:
      return PaperSize{14800, 21000};  // A5
    default:
      return std::nullopt;
  }
}

}  // namespace edorix::platform::office
