// The printer list's entries and the PDF printer among them.
#include "printopts/printerlist.h"

#include <gtest/gtest.h>

namespace edorix::printopts {
namespace {

using Names = std::vector<std::string>;

TEST(PrinterList, BlankNamesNeverBecomeEntries) {
  EXPECT_EQ(printerListEntries({"Laser", "", "   ", " Ink ", "PDF"}),
            Names({"Laser", " Ink ", "PDF"}));
  EXPECT_EQ(printerListEntries({}), Names());
}

TEST(PrinterList, OnlyTheExactQueueIsPreselectedButAnyNameHoldingItCountsAsPdf) {
  const struct {
    Names entries;
    int preselected;
  } cases[] = {
      {{"Laser", "PDF"}, 1},        {{"PDF", "Laser"}, 0},
      {{"Laser", "PDF/copy2"}, -1},  // another instance of the queue
      {{"pdf", "MyPDF"}, -1},       {{}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(preselectedPrinter(c.entries, kPdfPrinter), c.preselected) << c.entries.size();
  EXPECT_EQ(preselectedPrinter({"PDF"}, ""), -1);

  EXPECT_TRUE(isPdfPrinter("PDF", kPdfPrinter));
  EXPECT_TRUE(isPdfPrinter("PDF/copy2", kPdfPrinter));
  EXPECT_TRUE(isPdfPrinter("MyPDF", kPdfPrinter));
  EXPECT_FALSE(isPdfPrinter("pdf", kPdfPrinter));
  EXPECT_FALSE(isPdfPrinter("Laser", kPdfPrinter));
  EXPECT_FALSE(isPdfPrinter("Laser", ""));
}

}  // namespace
}  // namespace edorix::printopts
