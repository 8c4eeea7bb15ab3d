// The worksheet panel on the real office: the sheet listing shows a chart sheet, the
// relisting lists worksheets only, and no office outlives either.
#include <unistd.h>

#include <QListWidget>
#include <QPushButton>

#include "platform/office/libreoffice/libreoffice.h"
#include "support/form_fixture.h"
#include "support/office_processes.h"

namespace edorix::test {
namespace {

class WorksheetsOfficeTest : public ::testing::Test {
 protected:
  WorksheetsOfficeTest() {
    platform::office::OfficeSettings office;
    office.profileRoot = m_profiles.path();
    m_services.automation = platform::office::createLibreOfficeAutomation(office, m_services.printers);
    form = std::make_unique<app::ui::Form1>(m_services);
  }
  ~WorksheetsOfficeTest() override {
    form.reset();
    m_services.automation.reset();
    EXPECT_TRUE(processesMentioning(m_profiles.path()).empty()) << "an office outlived the test";
  }

  QListWidget* list(const char* name) const { return form->findChild<QListWidget*>(name); }
  void click(const char* name) const {
    app::ui::Form1Access(*form).hiddenPanel()->findChild<QPushButton*>(name)->click();
  }
  static QStringList items(const QListWidget* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
    return all;
  }

  TempDir m_temp;
  TempDir m_profiles;
  app::ui::Services m_services = fakeServices(m_temp.path());
  std::unique_ptr<app::ui::Form1> form;
};

TEST_F(WorksheetsOfficeTest, ListingShowsTheChartSheetAndRelistingDoesNot) {
  const std::string office =
      platform::office::OfficeSettings::defaultProgramFolder() + "/soffice.bin";
  if (access(office.c_str(), X_OK) != 0) GTEST_SKIP() << "no office installed at " << office;
  const std::string book = fixture("exceljs/chart-sheet.xlsx");
  ASSERT_FALSE(fixturesFolder().empty()) << "EDORIX_FIXTURES names tests/fixtures";
  list("List2")->addItem(QString::fromStdString(book));

  click("Command5");
  EXPECT_EQ(items(list("List3")), QStringList({"Chart1", "Sheet1"}));
  EXPECT_TRUE(processesMentioning(m_profiles.path()).empty()) << "the listing quits its office";

  click("rechoose");
  EXPECT_EQ(items(list("List3")), QStringList({"Sheet1"}));
  EXPECT_TRUE(processesMentioning(m_profiles.path()).empty()) << "the relisting quits its office";
}

}  // namespace
}  // namespace edorix::test
