// The XML node inspection window, reached from the hidden "设置" entry.
#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "detect/workspace.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

class Form2Test : public FormTest {
 protected:
  QWidget* openForm2() {
    find<QAction>("config")->trigger();
    QWidget* form2 = form->findChild<QWidget*>("Form2");
    EXPECT_NE(form2, nullptr);
    return form2;
  }
  QString press(QWidget* form2, const char* button) {
    form2->findChild<QPushButton*>(button)->click();
    return form2->findChild<QLabel*>("Label1")->text();
  }
  void writeMetadata(const std::string& xml) {
    writeFile(detect::TempWorkspace(m_temp / "workspace").metadataFile(), xml);
  }
};

TEST_F(Form2Test, ListsTheTopLevelNodesAndFindsA001) {
  writeMetadata(
      "<Properties><Application>Microsoft Excel</Application><AppVersion>14.0000</AppVersion>"
      "<a001 name=\"first\"><icon>i1</icon></a001><a001 name=\"second\"/></Properties>");
  QWidget* form2 = openForm2();
  EXPECT_EQ(form2->windowTitle(), "Tabulon");
  EXPECT_EQ(press(form2, "Command5"),
            "Application:Microsoft Excel\r\nAppVersion:14.0000\r\na001:i1\r\na001:\r\n");
  EXPECT_EQ(press(form2, "Command6"), "first");
  EXPECT_EQ(press(form2, "Command4"), "first");  // reads the icons, shows nothing new
}

TEST_F(Form2Test, EmptyDocumentElementGivesAnEmptyListing) {
  writeMetadata("<Properties/>");
  EXPECT_EQ(press(openForm2(), "Command5"), "");
}

TEST_F(Form2Test, MissingOrBrokenFileAndNoA001GiveShortNotesInTheCurrentLanguage) {
  QWidget* form2 = openForm2();
  for (const char* button : {"Command5", "Command6", "Command4"})
    EXPECT_EQ(press(form2, button), "元数据文件不存在或格式不正确。") << button;
  click("eng");
  for (const char* broken :
       {"<Properties><unclosed></Properties>",
        "<Properties><Application>Microsoft & Excel</Application></Properties>",
        "<Properties><a001 name='x'/></Properties><a001 name='y'/>"}) {
    writeMetadata(broken);
    for (const char* button : {"Command5", "Command6", "Command4"})
      EXPECT_EQ(press(form2, button), "The metadata file is missing or not well-formed.")
          << broken << " " << button;
  }
  writeMetadata("<Properties><Application>x</Application></Properties>");
  EXPECT_EQ(press(form2, "Command6"), "No a001 element with a name attribute.");
  EXPECT_EQ(press(form2, "Command4"), "No a001 element.");
}

}  // namespace
}  // namespace edorix::test
