#pragma once

#include <string>
#include <vector>

#include "platform/printers.h"

// The system's printers through the CUPS client library. An office started afterwards
// prints on the default destination chosen here. The environment variables PRINTER
// and LPDEST, when set, still take precedence over it, as for every CUPS program.
namespace edorix::platform {

// The installed destinations in the order CUPS reports them ("name" or "name/instance");
// empty when there are none or no CUPS server answers.
std::vector<std::string> installedPrinters();

// The current default destination as CUPS resolves it; empty when there is none.
std::string defaultPrinter();

// Makes `name` (as listed by installedPrinters) the user's default destination, as
// `lpoptions -d` does; fails when no such destination exists or CUPS refuses.
PrinterResult setDefaultPrinter(const std::string& name);

// The Printers of the print options on the functions above.
class CupsPrinters final : public Printers {
 public:
  std::vector<std::string> installed() override;
  std::string defaultPrinter() override;
  PrinterResult setDefaultPrinter(const std::string& name) override;
};

}  // namespace edorix::platform
