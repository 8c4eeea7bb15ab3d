// The printer list from a real CUPS: the cups-pdf queue is listed and preselected,
// and it names the merge option in print mode. A scheduler of the test's own; the
// machine's printers stay as they are.
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include "platform/cups/printers.h"
#include "support/form_fixture.h"
#include "support/private_cups.h"

namespace edorix::test {
namespace {

constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

class PrintersCupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before anything in this program asks CUPS: the library keeps the server it finds.
    s_cups = new PrivateCups;
    s_problem = new std::string(s_cups->start(printopts::kPdfPrinter, kPdfDriver));
  }
  static void TearDownTestSuite() {
    delete s_cups;
    delete s_problem;
  }
  void SetUp() override {
    if (!s_problem->empty()) GTEST_SKIP() << *s_problem;
  }

  inline static PrivateCups* s_cups = nullptr;
  inline static std::string* s_problem = nullptr;
};

TEST_F(PrintersCupsTest, TheCupsPdfQueueIsListedAndPreselected) {
  TempDir temp;
  app::ui::Services services = fakeServices(temp.path());
  services.printers = std::make_unique<platform::CupsPrinters>();
  app::ui::Form1 form(services);
  const auto* list5 = form.findChild<QListWidget*>("List5");
  auto* printer1 = form.findChild<QComboBox*>("printer1");
  ASSERT_EQ(list5->count(), 1);
  EXPECT_EQ(list5->item(0)->text(), "PDF");
  EXPECT_EQ(printer1->currentIndex(), 0);
  EXPECT_EQ(printer1->currentText(), "PDF");
  EXPECT_FALSE(printer1->isEnabled());

  form.findChild<QRadioButton*>("plot")->click();
  EXPECT_EQ(form.findChild<QRadioButton*>("hecheng")->text(), "合成为一个PDF");
  EXPECT_EQ(services.printers->installed(), std::vector<std::string>({"PDF"}));
}

}  // namespace
}  // namespace edorix::test
