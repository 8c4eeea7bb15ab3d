#include "platform/cups/printers.h"

#include <cups/cups.h>

#include <memory>

namespace edorix::platform {
namespace {

// The destinations of one cupsGetDests2 call, freed with the object.
class Destinations {
 public:
  Destinations() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
  ~Destinations() { cupsFreeDests(m_count, m_dests); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  int count() const { return m_count; }
  cups_dest_t* begin() const { return m_dests; }
  cups_dest_t* end() const { return m_dests + m_count; }
  cups_dest_t* data() const { return m_dests; }

 private:
  cups_dest_t* m_dests = nullptr;
  int m_count = 0;
};

std::string displayName(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance) name += std::string("/") + dest.instance;
  return name;
}

}  // namespace

std::vector<std::string> installedPrinters() {
  const Destinations dests;
  std::vector<std::string> names;
  for (const auto& dest : dests) names.push_back(displayName(dest));
  return names;
}

std::string defaultPrinter() {
  const Destinations dests;
  for (const auto& dest : dests) {
    if (dest.is_default) return displayName(dest);
  }
  return {};
}

PrinterResult setDefaultPrinter(const std::string& name) {
  const Destinations dests;
  const auto slash = name.find('/');
  const std::string printer = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
  cups_dest_t* chosen = cupsGetDest(printer.c_str(), instance.empty() ? nullptr : instance.c_str(),
                                    dests.count(), dests.data());
  if (!chosen) return {Status::Failed, "no printer named \"" + name + "\""};
  for (auto& dest : dests) dest.is_default = 0;
  chosen->is_default = 1;
  if (cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.data()) != 0) {
    return {Status::Failed,
            "CUPS refused the default printer \"" + name + "\": " + cupsLastErrorString()};
  }
  return {};
}

std::vector<std::string> CupsPrinters::installed() { return installedPrinters(); }

std::string CupsPrinters::defaultPrinter() { return platform::defaultPrinter(); }

PrinterResult CupsPrinters::setDefaultPrinter(const std::string& name) {
  return platform::setDefaultPrinter(name);
}

}  // namespace edorix::platform
