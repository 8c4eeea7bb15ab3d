#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/printers.h"

namespace edorix::test {

// Printers set by the test. Setting the default records the name and, like the real
// system, refuses a name that is not installed (or every name, after refuseDefault()).
class FakePrinters : public platform::Printers {
 public:
  explicit FakePrinters(std::vector<std::string> printers = {}, std::string defaultName = {})
      : printers(std::move(printers)), current(std::move(defaultName)) {}

  // From now on every change of the default printer fails.
  void refuseDefault() { m_refuse = true; }

  std::vector<std::string> installed() override { return printers; }
  std::string defaultPrinter() override { return current; }
  platform::PrinterResult setDefaultPrinter(const std::string& name) override {
    defaultsSet.push_back(name);
    if (m_refuse) return {platform::Status::Failed, "the printing system refused \"" + name + "\""};
    if (std::find(printers.begin(), printers.end(), name) == printers.end())
      return {platform::Status::Failed, "no printer named \"" + name + "\""};
    current = name;
    return {};
  }

  std::vector<std::string> printers;     // installed, in order
  std::string current;                   // the default printer
  std::vector<std::string> defaultsSet;  // every name asked for, in order

 private:
  bool m_refuse = false;
};

}  // namespace edorix::test
