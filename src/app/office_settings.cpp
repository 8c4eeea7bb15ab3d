#include "app/office_settings.h"

#include <chrono>

namespace edorix::app {

platform::office::OfficeSettings programOfficeSettings() {
  platform::office::OfficeSettings settings;
  settings.keepIdleFor = std::chrono::minutes(3);
  return settings;
}

}  // namespace edorix::app
