// The desktop's Yes/No question: a real QMessageBox, shown off-screen and answered
// from inside its own event loop.
#include "platform/ui/desktop.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "support/modal.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::platform::ui {
namespace {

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

}  // namespace
}  // namespace edorix::platform::ui
