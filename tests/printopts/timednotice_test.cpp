// The timed notice of the main window's Command4 on a real message box: it counts
// down in its own text on Timer1, closes by itself as the Retry answer, or closes at
// once on a button; Text1 gets the outcome. Ticks are short, so no test waits for
// seconds.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/ui/form1.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::printopts {
namespace {

constexpr auto kTick = std::chrono::milliseconds(30);

const QString kHead =
    QStringLiteral("正在控制打印机，请勿点击.\r\n欢迎使用TarnwellPaginor软件！.\r\n\r\n将在 ");

// The buttons of `box`, left to right.
QList<QPushButton*> buttonsOf(QMessageBox* box) {
  QList<QPushButton*> buttons;
  for (QPushButton* button : box->findChildren<QPushButton*>())
    if (button->isVisible()) buttons << button;
  std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
    return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
  });
  return buttons;
}

// Watches a notice from inside its event loop: its look when first seen, then its text
// after every tick of `timer` (read after the notice has rewritten it, the last tick's
// included), and whether `timer` ran while it was shown. `act` runs once it is seen.
class NoticeWatcher {
 public:
  NoticeWatcher(QTimer* timer, std::function<void(QMessageBox*)> act = {})
      : m_timer(timer), m_act(std::move(act)) {
    m_poll.setInterval(1);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
    m_poll.start();
  }

  QStringList texts;  // the first text, then the text after each tick
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QWidget* owner = nullptr;
  bool timerRan = false;
  int timerInterval = 0;

 private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || m_box) return;
    m_box = box;
    m_poll.stop();
    texts << box->text();
    caption = box->windowTitle();
    icon = box->icon();
    owner = box->parentWidget();
    for (QPushButton* button : buttonsOf(box)) buttons << button->text();
    timerRan = m_timer->isActive();
    timerInterval = m_timer->interval();
    // Connected after the notice's own countdown, so it reads the rewritten text.
    QObject::connect(m_timer, &QTimer::timeout, box, [this] { texts << m_box->text(); });
    if (m_act) m_act(box);
  }

  QTimer* m_timer;
  std::function<void(QMessageBox*)> m_act;
  QTimer m_poll;
  QPointer<QMessageBox> m_box;
};

class TimedNoticeTest : public ::testing::Test {
 protected:
  TimedNoticeTest() {
    // The real notice: what the user sees is the message box itself.
    m_services.timedNotice = std::make_unique<platform::ui::QtTimedNotice>();
    m_services.noticeTick = kTick;
    form = std::make_unique<app::ui::Form1>(m_services);
    Command4 = form->findChild<QPushButton*>(QStringLiteral("Command4"));
    Timer1 = form->findChild<QTimer*>(QStringLiteral("Timer1"));
    Text1 = form->findChild<QLineEdit*>(QStringLiteral("Text1"));
  }

  test::TempDir m_temp;
  app::ui::Services m_services = test::fakeServices(m_temp.path());
  std::unique_ptr<app::ui::Form1> form;
  QPushButton* Command4 = nullptr;
  QTimer* Timer1 = nullptr;
  QLineEdit* Text1 = nullptr;
};

TEST_F(TimedNoticeTest, CountsDownFourToZeroOnTimer1AndClosesItselfAsRetry) {
  ASSERT_TRUE(Command4 && Timer1 && Text1);
  EXPECT_FALSE(Timer1->isActive());
  NoticeWatcher watcher(Timer1);
  Command4->click();

  EXPECT_EQ(watcher.caption, QStringLiteral("Paginor V3.93-正在控制打印机"));
  EXPECT_EQ(watcher.icon, QMessageBox::Information);
  EXPECT_EQ(watcher.owner, form.get());
  EXPECT_EQ(watcher.buttons, QStringList({QStringLiteral("Tabulon..."), QStringLiteral("Velkorin"),
                                          QStringLiteral("2009-5")}));
  EXPECT_TRUE(watcher.timerRan);
  EXPECT_EQ(watcher.timerInterval, kTick.count());
  const QStringList expected{kHead + QStringLiteral("5秒后关闭。") + QString(20, QLatin1Char(' ')),
                             kHead + QStringLiteral("4秒后关闭"),
                             kHead + QStringLiteral("3秒后关闭"),
                             kHead + QStringLiteral("2秒后关闭"),
                             kHead + QStringLiteral("1秒后关闭"),
                             kHead + QStringLiteral("0秒后关闭")};
  EXPECT_EQ(watcher.texts, expected);
  EXPECT_EQ(Text1->text(), QStringLiteral("按下 开始 或者 timeout "));
  EXPECT_FALSE(Timer1->isActive());
}

TEST_F(TimedNoticeTest, AButtonClosesItAtOnceWithItsOutcomeAndTheTimerStaysOff) {
  ASSERT_TRUE(Command4 && Timer1 && Text1);
  const std::pair<int, const char*> cases[] = {
      {0, "在 timeout 前 选择 按钮被按下"},
      {1, "按下 开始 或者 timeout "},
      {2, " timeout 前 按下 跳过 "},
  };
  // One notice after another on the same window: each starts again from 5 with its
  // buttons relabelled.
  for (const auto& [position, outcome] : cases) {
    Text1->setText(QStringLiteral("before"));
    NoticeWatcher watcher(
        Timer1, [position = position](QMessageBox* box) { buttonsOf(box)[position]->click(); });
    Command4->click();
    EXPECT_EQ(Text1->text(), QString::fromUtf8(outcome)) << position;
    EXPECT_EQ(watcher.buttons.size(), 3) << position;
    ASSERT_FALSE(watcher.texts.isEmpty());
    EXPECT_TRUE(watcher.texts.front().startsWith(kHead + QStringLiteral("5秒"))) << position;
    EXPECT_FALSE(Timer1->isActive()) << position;
    QTest::qWait(static_cast<int>(3 * kTick.count()));
    EXPECT_EQ(watcher.texts.size(), 1) << "the countdown went on after the notice closed";
    EXPECT_EQ(Text1->text(), QString::fromUtf8(outcome)) << position;
  }
}

}  // namespace
}  // namespace edorix::printopts
