// The function choice both ways, and the printer rule for the merge option's caption.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "printopts/ui/form5.h"
#include "printopts/ui/printerpanel.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

class PrinterPanelTest : public FormTest {
 protected:
  PrinterPanelTest() { build({"Laser_Office", "PDF", "PDF/copy2"}); }

  QRadioButton* option(const char* name) const { return find<QRadioButton>(name); }
  QComboBox* printer1() const { return find<QComboBox>("printer1"); }
  // Chooses entry `index` of printer1 as the user does from its list.
  void choosePrinter(int index) const {
    printer1()->setCurrentIndex(index);
    emit printer1()->activated(index);
  }
};

TEST_F(PrinterPanelTest, PrintingWithAPhysicalPrinterAndBackToPdf) {
  QSignalSpy results(&inside().printerHandlers(),
                     &printopts::ui::PrinterHandlers::resultViewingEnabled);
  QPushButton* command10 = find<QPushButton>("Command10");
  for (int round = 0; round < 2; ++round) {
    choosePrinter(0);
    click("plot");
    EXPECT_TRUE(printer1()->isEnabled());
    EXPECT_TRUE(option("hecheng")->isChecked());
    EXPECT_EQ(option("hecheng")->text(), "直接打印到物理打印机");
    EXPECT_FALSE(option("cadmulu")->isEnabled());
    EXPECT_FALSE(option("onemulu")->isEnabled());
    EXPECT_FALSE(command10->isEnabled());
    // Selecting the merge option while printing opens no dialog.
    EXPECT_FALSE(inside().form5().isVisible());

    click("cpdf");
    EXPECT_FALSE(printer1()->isEnabled());
    EXPECT_EQ(option("hecheng")->text(), "合成为一个PDF");
    EXPECT_TRUE(option("cadmulu")->isEnabled());
    EXPECT_TRUE(option("onemulu")->isEnabled());
    EXPECT_TRUE(option("cadmulu")->isChecked());
    EXPECT_TRUE(command10->isEnabled());
  }
  ASSERT_EQ(results.size(), 4);
  EXPECT_EQ(results[0][0].toBool(), false);
  EXPECT_EQ(results[1][0].toBool(), true);
}

TEST_F(PrinterPanelTest, AnyPrinterNamingThePdfQueueReadsAsMerge) {
  click("plot");
  const struct {
    int entry;
    const char* caption;
  } cases[] = {{0, "直接打印到物理打印机"},
               {2, "合成为一个PDF"},
               {1, "合成为一个PDF"},
               {0, "直接打印到物理打印机"}};
  for (const auto& c : cases) {
    choosePrinter(c.entry);
    EXPECT_EQ(option("hecheng")->text(), c.caption) << c.entry;
  }
  // A typed name is no choice from the list: the caption waits for one.
  printer1()->setEditText("PDF");
  EXPECT_EQ(option("hecheng")->text(), "直接打印到物理打印机");
  EXPECT_EQ(printer1()->count(), 3);
}

TEST_F(PrinterPanelTest, CaptionsFollowTheLanguageWhenTheyAreSet) {
  click("eng");
  choosePrinter(0);
  click("plot");
  EXPECT_EQ(option("hecheng")->text(), "Print to physical printer");
  click("cpdf");
  EXPECT_EQ(option("hecheng")->text(), "Merge to one PDF");
  EXPECT_EQ(option("cpdf")->text(), "Turn PDF");
}

}  // namespace
}  // namespace edorix::test
