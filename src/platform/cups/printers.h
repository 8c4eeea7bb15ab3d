#pragma once

#include <string>
#include <vector>

// The system's printers through the CUPS client library. An office started afterwards
// prints on the default destination chosen here. The environment variables PRINTER
// and LPDEST, when set, still take precedence over it, as for every CUPS program.
namespace edorix::platform {

struct PrinterResult {
  bool ok = true;
  std::string message;  // what went wrong, when !ok
};

// The installed destinations in the order CUPS reports them ("name" or "name/instance");
// empty when there are none or no CUPS server answers.
std::vector<std::string> installedPrinters();

// The current default destination as CUPS resolves it; empty when there is none.
std::string defaultPrinter();

// Makes `name` (as listed by installedPrinters) the user's default destination, as
// `lpoptions -d` does; fails when no such destination exists or CUPS refuses.
PrinterResult setDefaultPrinter(const std::string& name);

}  // namespace edorix::platform
