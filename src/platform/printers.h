#pragma once

#include <string>
#include <vector>

#include "platform/outcome.h"

// The system's printers as the print options see them: the installed printers in the
// order the system reports them, and the default printer that offices started
// afterwards print on. Behind a small interface so that tests set the printers.
namespace edorix::platform {

// Outcome of changing the default printer: Ok, or Failed and what went wrong.
using PrinterResult = Outcome<Status>;

class Printers {
 public:
  virtual ~Printers() = default;
  // The installed printers in the system's order; empty when there are none or the
  // printing system does not answer.
  virtual std::vector<std::string> installed() = 0;
  // The current default printer; empty when there is none.
  virtual std::string defaultPrinter() = 0;
  // Makes `name` (as listed by installed()) the user's default printer, for the
  // programs started afterwards; fails, naming the printer, when there is no such
  // printer or the system refuses.
  virtual PrinterResult setDefaultPrinter(const std::string& name) = 0;
};

}  // namespace edorix::platform
