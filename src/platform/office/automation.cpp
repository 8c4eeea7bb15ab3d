#include "platform/office/automation.h"

#include <array>
#include <utility>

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

}  // namespace edorix::platform::office
