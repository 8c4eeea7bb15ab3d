// The printers of the print options through CUPS, when no CUPS server answers: the
// lists stay empty and choosing a default printer fails with a clear message.
#include "platform/cups/printers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace edorix::platform {
namespace {

TEST(CupsPrinters, WithoutACupsServerThereAreNoPrintersAndNoDefaultCanBeSet) {
  const edorix::test::TempDir nowhere;
  // Before the first CUPS call of this program: the library keeps the server it found.
  setenv("CUPS_SERVER", (nowhere / "no-cups.sock").c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  CupsPrinters cups;
  Printers& printers = cups;
  EXPECT_TRUE(printers.installed().empty());
  EXPECT_EQ(printers.defaultPrinter(), "");
  const PrinterResult set = printers.setDefaultPrinter("PDF");
  EXPECT_FALSE(set.ok());
  EXPECT_NE(set.message.find("\"PDF\""), std::string::npos) << set.message;
}

}  // namespace
}  // namespace edorix::platform
