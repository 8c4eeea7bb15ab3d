#include "platform/office/settings.h"

#include "platform/paths.h"

namespace edorix::platform::office {

OfficeSettings OfficeSettings::forPrograms() {
  OfficeSettings settings;
  settings.keepIdleFor = std::chrono::minutes(3);
  return settings;
}

std::string OfficeSettings::defaultProgramFolder() { return EDORIX_LIBREOFFICE_PROGRAM; }

std::string OfficeSettings::defaultProfileRoot() {
  return cacheRoot() + "/Tarnwellsoft/edorixoffice";
}

}  // namespace edorix::platform::office
