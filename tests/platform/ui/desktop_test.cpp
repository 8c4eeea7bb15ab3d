// The desktop's Yes/No question and its file dialog: a real QMessageBox and a real
// QFileDialog, shown off-screen and answered from inside their own event loops.
#include "platform/ui/desktop.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTest>

#include "support/modal.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::platform::ui {
namespace {

using edorix::test::whenFileDialogShown;
using edorix::test::whenMessageBoxShown;

// What the box showed.
struct Shown {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QWidget* owner = nullptr;
};

TEST(QtDesktopQuestion, AsksWithAQuestionIconAndAnswersByTheButtonPressed) {
  QWidget owner;
  QtDesktop desktop;
  const std::pair<QMessageBox::StandardButton, bool> cases[] = {
      {QMessageBox::Yes, true},
      {QMessageBox::No, false},
  };
  for (const auto& [press, answer] : cases) {
    Shown shown;
    whenMessageBoxShown([&shown, press = press](QMessageBox* box) {
      shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
               box->parentWidget()};
      box->button(press)->click();
    });
    EXPECT_EQ(desktop.question(&owner, QStringLiteral("Stop the job?"), QStringLiteral("Paginor")),
              answer);
    EXPECT_EQ(shown.title, QStringLiteral("Paginor"));
    EXPECT_EQ(shown.text, QStringLiteral("Stop the job?"));
    EXPECT_EQ(shown.icon, QMessageBox::Question);
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(shown.owner, &owner);
  }
}

TEST(QtDesktopQuestion, WithoutATitleCarriesTheApplicationsAndEscapeAnswersNo) {
  QtDesktop qt;
  Desktop& desktop = qt;  // callers leave the title out through the interface
  QString title;
  whenMessageBoxShown([&title](QMessageBox* box) {
    title = box->windowTitle();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(desktop.question(nullptr, QStringLiteral("Stop?")));
  EXPECT_EQ(title, applicationTitle());
}

// The type box names the patterns once, in its own words; the
// dialog still shows only the files that match them.
TEST(QtDesktopChooseFiles, TypeBoxShowsTheDescriptionAsItIsAndTheListFollowsThePatterns) {
  const QString description = QStringLiteral("（*.xls;*.doc;*.ppt;*.xlsx;*.docx;*.pptx)");
  const QStringList patterns = {"*.xls", "*.doc", "*.ppt", "*.xlsx", "*.docx", "*.pptx"};
  QStringList typeBox;
  QStringList listed;
  QWidget* parent = nullptr;
  QWidget owner;
  whenFileDialogShown([&](QFileDialog* dialog) {
    parent = dialog->parentWidget();
    if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) typeBox << types->itemText(i);
    if (auto* files = dialog->findChild<QFileSystemModel*>()) listed = files->nameFilters();
    dialog->reject();
  });
  QtDesktop desktop;
  EXPECT_TRUE(desktop.chooseFiles(&owner, description, patterns).isEmpty());  // cancelled
  EXPECT_EQ(parent, &owner);
  EXPECT_EQ(typeBox, QStringList({description}));
  EXPECT_EQ(listed, patterns);
}

}  // namespace
}  // namespace edorix::platform::ui
