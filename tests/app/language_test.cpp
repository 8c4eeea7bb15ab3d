// The interface language: English captions on `eng`, and Chinese that renders.
#include <QAction>
#include <QGlyphRun>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextLayout>

#include "support/form_fixture.h"

namespace edorix::test {
namespace {

using LanguageTest = FormTest;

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
