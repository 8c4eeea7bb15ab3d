#include "platform/office/settings.h"

#include "platform/paths.h"

namespace edorix::platform::office {

std::string OfficeSettings::defaultProgramFolder() { return EDORIX_LIBREOFFICE_PROGRAM; }

std::string OfficeSettings::defaultProfileRoot() {
  return cacheRoot() + "/Tarnwellsoft/edorixoffice";
}

}  // namespace edorix::platform::office
