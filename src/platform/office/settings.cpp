/*
 * Builds the office settings that the programs share. The memory limit comes from the machine's
 * physical memory, split among the offices, unless EDORIX_OFFICE_MEMORY holds a size that parses.
 * The jail program can be replaced from the environment. The replacement threshold is set last, so
 * it follows whichever memory limit won.
 */
#include "platform/office/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/log.h"
#include "platform/paths.h"

namespace edorix::platform::office {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

std::uint64_t machineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // When sysconf cannot report either figure, the machine is taken to have 4 GiB, which with one
  // office gives a 3 GiB limit.
  return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * pageSize : 4 * kGiB;
}

}  // namespace

OfficeSettings OfficeSettings::forPrograms(int offices) {
  OfficeSettings settings;
  settings.keepIdleFor = std::chrono::minutes(3);
  settings.memoryLimit = defaultMemoryLimit(machineMemory(), offices);
  // An unset or empty variable keeps the computed default, and so does text that does not parse;
  // only the unparsable case is logged.
  if (const char* given = std::getenv("EDORIX_OFFICE_MEMORY"); given && *given) {
    if (const auto limit = parseMemorySize(given)) {
      settings.memoryLimit = *limit;
    } else {
      log(LogCategory::Office, LogLevel::Warning,
          std::string("EDORIX_OFFICE_MEMORY is not a size (such as 1500M or 2G): \"") + given +
              "\"; the default limit applies");
    }
  }
  // Another bubblewrap, or none at all (an empty value) where the jail cannot work.
  if (const char* jail = std::getenv("EDORIX_OFFICE_JAIL")) settings.jailProgram = jail;
  // An office grows by about half a MiB a document (155 to 507 MiB over 600 documents);
  // a start costs about half a second, under 1 % of 500 documents' time.
  settings.documentsPerOffice = 500;
  // This comes after the override so that it halves the limit actually used;
  // EDORIX_OFFICE_MEMORY=2G gives a 1 GiB threshold.
  settings.replaceAboveBytes = settings.memoryLimit / 2;
  return settings;
}

std::string OfficeSettings::defaultProgramFolder() { return EDORIX_LIBREOFFICE_PROGRAM; }

std::string OfficeSettings::defaultProfileRoot() {
  return cacheRoot() + "/Tarnwellsoft/edorixoffice";
}

std::uint64_t OfficeSettings::defaultMemoryLimit(std::uint64_t machineBytes, int offices) {
  // Dividing by 4 before multiplying by 3 keeps the product from overflowing, and an office count
  // below 1 counts as one. For example, 16 GiB and 2 offices give 6 GiB, which is clamped to 4
  // GiB.
  const std::uint64_t share =
      machineBytes / 4 * 3 / static_cast<std::uint64_t>(std::max(offices, 1));
  return std::clamp(share, kGiB, 4 * kGiB);
}

std::optional<std::uint64_t> OfficeSettings::parseMemorySize(const std::string& text) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops accumulating once the value passes 2^40, so that value * 10 stays within 64 bits.
    if (value > (std::uint64_t{1} << 40)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // Text that does not start with a digit, such as "M5", is rejected, and so are zero values such
  // as "0G".
  if (i == 0 || value == 0) return std::nullopt;
  const std::string suffix = text.substr(i);
  // A bare number is read as MiB: "1500" gives 1500 * 2^20 bytes.
  if (suffix.empty() || suffix == "M" || suffix == "m") return value * kMiB;
  if (suffix == "G" || suffix == "g") return value * kGiB;
  if (suffix == "K" || suffix == "k") return value * 1024;
  return std::nullopt;
}

}  // namespace edorix::platform::office
