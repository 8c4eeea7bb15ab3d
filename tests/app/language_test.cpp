// The interface language: English captions on `eng`, and Chinese that renders.
#include <QAction>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextLayout>
#include <set>

#include "app/ui/language.h"
#include "convert/ui/form3.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

using LanguageTest = FormTest;

// The caption a user reads on `control`: a tab's text, a group box's title, or the
// text of a button, label or menu entry.
QString captionOf(const QObject* control, int tab) {
  if (const auto* tabs = qobject_cast<const QTabWidget*>(control)) return tabs->tabText(tab);
  if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return control->property("text").toString();
}

TEST_F(LanguageTest, EngAppliesEnglishCaptionsAndASecondClickChangesNothing) {
  find<QAction>("aaa")->trigger();  // an open about box follows the switch
  for (int round = 0; round < 2; ++round) {
    click("eng");
    EXPECT_EQ(visibleMenuTexts(), QStringList({"Contact Us", "About", "Exit"}));
    EXPECT_EQ(find<QPushButton>("addfile")->text(), "Add files");
    EXPECT_EQ(find<QPushButton>("addfolder")->text(), "Add folder");
    EXPECT_EQ(find<QPushButton>("clear")->text(), "Clear");
    EXPECT_EQ(find<QPushButton>("Command8")->text(), "Move Up");
    EXPECT_EQ(find<QPushButton>("Command9")->text(), "Move Down");
    EXPECT_EQ(find<QPushButton>("cmdOK")->text(), "OK");
    EXPECT_FALSE(find<QRadioButton>("chi")->isChecked());
  }
  // Hidden controls keep their state; the window caption is not in the table.
  EXPECT_EQ(form->windowTitle(), "Edorix V3.0");
  EXPECT_EQ(find<QPushButton>("Command12")->text(), "开始检测");
}

TEST_F(LanguageTest, ChiAgainKeepsEnglishCaptionsButAnAboutBoxOpenedInEnglishIsEnglish) {
  click("eng");
  find<QAction>("aaa")->trigger();
  EXPECT_EQ(find<QLabel>("lblTitle")->text(), QString::fromUtf8(app::aboutTexts(false).title));
  click("chi");
  EXPECT_EQ(find<QPushButton>("addfile")->text(), "Add files");
}

// Every row of the English caption table reaches a control that shows it, so no
// caption is lost to a renamed or forgotten control.
TEST_F(LanguageTest, EveryCaptionRowFindsItsControl) {
  find<QAction>("aaa")->trigger();
  QWidget* about = form->findChild<QWidget*>("frmAbout");
  ASSERT_NE(about, nullptr);
  const std::pair<const char*, QWidget*> windows[] = {
      {"Form1", form.get()}, {"frmAbout", about}, {"Form3", &inside().form3()}};

  std::set<std::string> missing;
  for (const auto& [window, root] : windows)
    for (const app::EnglishCaption& row : app::ui::applyEnglishCaptions(root, window))
      missing.insert(std::string(row.window) + "." + row.control);
  EXPECT_TRUE(missing.empty()) << *missing.begin();
  for (const app::EnglishCaption& row : app::englishCaptions()) {
    // What the user then reads on the control, whatever its kind.
    QWidget* root = nullptr;
    for (const auto& [window, candidate] : windows)
      if (std::string(row.window) == window) root = candidate;
    ASSERT_NE(root, nullptr) << row.window;
    QObject* control = root->findChild<QObject*>(row.control);
    ASSERT_NE(control, nullptr) << row.control;
    if (row.hide)
      EXPECT_FALSE(control->property("visible").toBool()) << row.control;
    else
      EXPECT_EQ(captionOf(control, row.tab), QString::fromUtf8(row.english)) << row.control;
  }
}

// A caption drawn with a font that lacks its characters shows boxes (glyph 0).
TEST_F(LanguageTest, ChineseCaptionsHaveGlyphs) {
  for (const char* name : {"addfile", "addfolder", "clear", "Text7"}) {
    QWidget* widget = find(name);
    const QString text = widget->property("text").toString();
    ASSERT_FALSE(text.isEmpty()) << name;
    QTextLayout layout(text, widget->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
      for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << name;
  }
}

}  // namespace
}  // namespace edorix::test
