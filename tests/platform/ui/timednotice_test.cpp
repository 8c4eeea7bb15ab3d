// The timed notice on a real QMessageBox, shown off-screen: it counts down in its own
// text and closes by itself, or closes at once on a button. Ticks are short, so no test
// waits for seconds.
#include "platform/ui/timednotice.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

// Readable Qt texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace edorix::platform::ui {
namespace {

constexpr auto kTick = std::chrono::milliseconds(30);

TimedNoticeRequest countdown() {
  TimedNoticeRequest request;
  request.caption = QStringLiteral("Paginor - printer");
  request.text = QStringLiteral("Do not click.\r\nClosing in 5 s.");
  request.buttonTexts = {QStringLiteral("Tabulon..."), QStringLiteral("Velkorin"),
                         QStringLiteral("2009-5")};
  request.ticks = 5;
  request.tick = kTick;
  request.textAfterTick = [](int tick) {
    return QStringLiteral("Do not click.\r\nClosing in %1 s").arg(5 - tick);
  };
  request.timeoutAnswer = NoticeButton::Retry;
  return request;
}

// Watches the notice from inside its event loop: every text it shows, in order, its
// look when first seen, and an optional action then.
class Watcher {
 public:
  explicit Watcher(std::function<void(QMessageBox*)> act = {}) : m_act(std::move(act)) {
    m_poll.setTimerType(Qt::PreciseTimer);
    m_poll.setInterval(1);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
    m_poll.start();
  }

  QStringList texts;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttonsLeftToRight;
  QWidget* owner = nullptr;

 private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (texts.isEmpty() || texts.back() != box->text()) texts << box->text();
    if (!caption.isEmpty()) return;
    caption = box->windowTitle();
    icon = box->icon();
    owner = box->parentWidget();
    auto buttons = box->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
      return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    for (QPushButton* button : buttons)
      if (button->isVisible()) buttonsLeftToRight << button->text();
    if (m_act) m_act(box);
  }

  std::function<void(QMessageBox*)> m_act;
  QTimer m_poll;
};

TEST(QtTimedNotice, CountsDownInItsTextAndClosesItselfAsTheTimeoutAnswer) {
  QWidget owner;
  QtTimedNotice notice;
  std::vector<int> ticksAsked;
  TimedNoticeRequest request = countdown();
  const auto text = request.textAfterTick;
  request.textAfterTick = [&ticksAsked, text](int tick) {
    ticksAsked.push_back(tick);
    return text(tick);
  };
  Watcher watcher;
  EXPECT_EQ(notice.show(&owner, request), NoticeButton::Retry);

  EXPECT_EQ(watcher.caption, QStringLiteral("Paginor - printer"));
  EXPECT_EQ(watcher.icon, QMessageBox::Information);
  EXPECT_EQ(watcher.owner, &owner);
  EXPECT_EQ(watcher.buttonsLeftToRight,
            QStringList({QStringLiteral("Tabulon..."), QStringLiteral("Velkorin"),
                         QStringLiteral("2009-5")}));
  EXPECT_EQ(ticksAsked, (std::vector<int>{1, 2, 3, 4, 5}));
  // The last text is set as the notice closes, so a watcher may not see it.
  QStringList expected{request.text};
  for (int left = 4; left >= 1; --left)
    expected << QStringLiteral("Do not click.\r\nClosing in %1 s").arg(left);
  EXPECT_EQ(watcher.texts.mid(0, expected.size()), expected);
}

TEST(QtTimedNotice, AButtonPressedBeforeTheEndClosesItAtOnceAndStopsTheCountdown) {
  const std::pair<int, NoticeButton> cases[] = {
      {0, NoticeButton::Abort}, {1, NoticeButton::Retry}, {2, NoticeButton::Ignore}};
  for (const auto& [position, answer] : cases) {
    QtTimedNotice notice;
    int ticks = 0;
    TimedNoticeRequest request = countdown();
    request.textAfterTick = [&ticks](int) {
      ++ticks;
      return QStringLiteral("tick");
    };
    Watcher watcher([position = position](QMessageBox* box) {
      auto buttons = box->findChildren<QPushButton*>();
      std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
      });
      buttons[position]->click();
    });
    EXPECT_EQ(notice.show(nullptr, request), answer);
    EXPECT_EQ(ticks, 0);
    QTest::qWait(static_cast<int>(2 * kTick.count()));
    EXPECT_EQ(ticks, 0) << "the countdown went on after the notice closed";
  }
}

TEST(QtTimedNotice, EscapeDoesNotCloseItAndASecondNoticeStartsAfresh) {
  QtTimedNotice notice;
  Watcher first([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  TimedNoticeRequest request = countdown();
  request.timeoutAnswer = NoticeButton::Ignore;
  EXPECT_EQ(notice.show(nullptr, request), NoticeButton::Ignore);
  EXPECT_GE(first.texts.size(), 5);

  Watcher second;
  request.buttonTexts = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  EXPECT_EQ(notice.show(nullptr, request), NoticeButton::Ignore);
  EXPECT_EQ(second.buttonsLeftToRight, QStringList({"A", "B", "C"}));
  EXPECT_EQ(second.texts.value(0), request.text);
}

}  // namespace
}  // namespace edorix::platform::ui
