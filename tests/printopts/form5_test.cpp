// The output modes: the chosen PDF folder that PickFolder keeps, the merged-file
// dialog Form5, and what selecting each mode does.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <filesystem>

#include "printopts/ui/form5.h"
#include "printopts/ui/pickfolder.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

class Form5Test : public FormTest {
 protected:
  const printopts::ui::Form5Controls& form5() const { return inside().form5().controls(); }
  QString chosen() const { return inside().chosenPdfFolder().folder(); }
  QString defaultFolder() const { return QString::fromStdString(paginorFolder()); }
};

TEST_F(Form5Test, MergedFileFolderFollowsTheChosenFolder) {
  // Each step: the chooser's answer (empty: cancelled), then what the message, the
  // chosen PDF folder and Text2 show.
  const struct {
    QString answer;
    QString shown;
    QString text2;
  } steps[] = {
      {"", "", ""},  // cancelled before any choice: the default folder
      {"/", "/", "/"},
      {"/srv/pdf/", "/srv/pdf", "/srv/pdf/"},
      {"", "/srv/pdf", "/srv/pdf/"},  // cancelled: the choice stays
  };
  for (const auto& step : steps) {
    desktop().setNextFolder(step.answer);
    form5().Command1->click();
    EXPECT_EQ(desktop().messages.last(), step.shown) << step.answer.toStdString();
    EXPECT_EQ(chosen(), step.shown);
    EXPECT_EQ(form5().Text2->text(), step.text2.isEmpty() ? defaultFolder() : step.text2);
  }
  EXPECT_EQ(desktop().folderTitles.first(), "请选择PDF文件存放目录");

  // "恢复默认" restores name and folder but not the chosen folder of onemulu.
  form5().Text1->setText("mine");
  form5().Command3->click();
  EXPECT_EQ(form5().Text2->text(), defaultFolder());
  EXPECT_TRUE(QRegularExpression("^Merlox-\\d{14}$").match(form5().Text1->text()).hasMatch());
  EXPECT_EQ(chosen(), "/srv/pdf");
  desktop().setNextFolder({});
  click("onemulu");
  EXPECT_EQ(desktop().messages.last(), "/srv/pdf");
}

TEST_F(Form5Test, OnemuluEmptiesTheAutosaveFolderThenAsksForTheFolder) {
  const std::string autosave = paginorFolder() + "autosave/";
  writeFile(autosave + "tw000.pdf", "%PDF");
  writeFile(autosave + ".keep", "");
  bool emptiedBeforeTheChooser = false;
  desktop().whenFolderChooserOpens = [&] {
    emptiedBeforeTheChooser = !std::filesystem::exists(autosave + "tw000.pdf");
  };
  click("onemulu");  // cancelled before any choice
  EXPECT_TRUE(emptiedBeforeTheChooser);
  EXPECT_TRUE(std::filesystem::exists(autosave + ".keep"));
  EXPECT_EQ(desktop().messages, QStringList({""}));
  EXPECT_TRUE(find<QRadioButton>("onemulu")->isChecked());
  EXPECT_FALSE(find<QRadioButton>("cadmulu")->isChecked());

  // Clicking it again asks again; the answer is kept for Form5 too.
  click("eng");
  desktop().setNextFolder("/srv/out");
  click("onemulu");
  EXPECT_EQ(desktop().folderTitles,
            QStringList({"请选择PDF文件存放目录", "Please select folder to save PDF files"}));
  EXPECT_EQ(desktop().messages.last(), "/srv/out");
  form5().Command1->click();  // cancelled: Text2 from the folder chosen for onemulu
  EXPECT_EQ(form5().Text2->text(), "/srv/out/");

  click("onepdf");
  EXPECT_TRUE(find<QRadioButton>("onepdf")->isChecked());
  EXPECT_FALSE(find<QRadioButton>("onemulu")->isChecked());
}

// With a link at the merged files' folder or at its autosave folder, choosing the
// folder deletes nothing through it: what the link points to stays as it was.
TEST_F(Form5Test, OnemuluDeletesNothingThroughALink) {
  writeFile(m_temp / "documents/autosave/tw000.pdf", "mine");
  writeFile(m_temp / "documents/tw000.pdf", "mine too");
  const std::string paginor = paginorFolder().substr(0, paginorFolder().size() - 1);
  for (const std::string& planted : {paginor, paginor + "/autosave"}) {
    SCOPED_TRACE(planted);
    std::filesystem::create_directories(paginor);
    std::filesystem::remove(planted);
    std::filesystem::create_symlink(m_temp / "documents", planted);
    const auto before = treeSnapshot(m_temp / "documents");
    desktop().setNextFolder({});
    click("onemulu");
    EXPECT_EQ(treeSnapshot(m_temp / "documents"), before);
    std::filesystem::remove(planted);
  }
}

TEST_F(Form5Test, HechengOpensForm5WithAFreshNameEachClick) {
  form->move(0, 0);
  form->show();
  click("hecheng");
  const printopts::ui::Form5& dialog = inside().form5();
  ASSERT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal());
  const QPoint offset =
      dialog.frameGeometry().center() - form->screen()->availableGeometry().center();
  EXPECT_LE(std::abs(offset.x()), 1);
  EXPECT_LE(std::abs(offset.y()), 1);
  const QString first = form5().Text1->text();
  EXPECT_TRUE(QRegularExpression("^Merlox-\\d{14}$").match(first).hasMatch())
      << first.toStdString();
  EXPECT_EQ(form5().Text2->text(), defaultFolder());

  // "确定" hides it with both texts as they stand.
  form5().Text1->setText("typed");
  form5().Text2->setText("/srv/merged/");
  form5().Command2->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(form5().Text1->text(), "typed");
  EXPECT_EQ(form5().Text2->text(), "/srv/merged/");
  // Its close box hides it the same way.
  inside().form5().showCentred();
  inside().form5().close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(form5().Text1->text(), "typed");

  // A second click on the selected option builds the name again.
  click("hecheng");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(form5().Text1->text().startsWith("Merlox-"));
  EXPECT_EQ(form5().Text2->text(), defaultFolder());
}

}  // namespace
}  // namespace edorix::test
