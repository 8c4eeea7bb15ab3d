#pragma once

#include <QString>
#include <array>
#include <chrono>
#include <functional>

class QTimer;
class QWidget;

// A notice that counts down in its own text and closes by itself: a message box with
// a caption, a text, the information icon and three buttons with texts of the caller's,
// whose text is rewritten on every tick and which closes after a number of ticks as
// though a chosen button had been pressed. Behind a small interface so that window
// tests answer it without a modal loop.
namespace edorix::platform::ui {

// The three buttons of a notice, left to right, by the standard meaning they stand in for.
enum class NoticeButton { Abort = 3, Retry = 4, Ignore = 5 };

struct TimedNoticeRequest {
  QString caption;
  QString text;  // shown until the first tick
  // The texts of the buttons Abort, Retry and Ignore, shown in this order from the left.
  std::array<QString, 3> buttonTexts;
  // The notice closes itself after this many ticks; 0: it waits for a button.
  int ticks = 5;
  // The length of one tick.
  std::chrono::milliseconds tick{1000};
  // The text after tick n (1 .. ticks); none: the text stays as it is.
  std::function<QString(int tick)> textAfterTick;
  // The answer when the notice closes itself.
  NoticeButton timeoutAnswer = NoticeButton::Retry;
  // The timer that drives the countdown (a window's own, which then runs only while the
  // notice is shown); none: one of the notice's. Its interval becomes `tick`, and it is
  // stopped when the notice closes.
  QTimer* timer = nullptr;
};

class TimedNotice {
 public:
  virtual ~TimedNotice() = default;
  // Shows the notice modally over `owner` and returns the button that closed it:
  // the one pressed, or timeoutAnswer once the ticks have run out. Only a button or
  // the countdown closes it (not Escape, not its window's close button); should it
  // close otherwise (the program ending), the answer is Abort. Window events keep
  // arriving meanwhile.
  virtual NoticeButton show(QWidget* owner, const TimedNoticeRequest& request) = 0;
};

// The notice on QMessageBox and a precise QTimer (a countdown must not tick early).
class QtTimedNotice final : public TimedNotice {
 public:
  NoticeButton show(QWidget* owner, const TimedNoticeRequest& request) override;
};

}  // namespace edorix::platform::ui
