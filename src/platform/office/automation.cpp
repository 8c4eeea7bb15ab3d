#include "platform/office/automation.h"

#include <array>
#include <utility>

#include "platform/office/paper.h"

namespace edorix::platform::office {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<AutomationKind> automationKind(std::string_view progId) {
  static constexpr std::array<std::pair<std::string_view, AutomationKind>, 3> kIds{{
      {"excel.application", AutomationKind::Excel},
      {"word.application", AutomationKind::Word},
      {"powerpoint.application", AutomationKind::PowerPoint},
  }};
  for (const auto& [id, kind] : kIds) {
    if (equalsIgnoringCase(id, progId)) return kind;
  }
  return std::nullopt;
}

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
