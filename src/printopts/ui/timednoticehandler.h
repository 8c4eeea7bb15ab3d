#pragma once

#include <QObject>
#include <QString>
#include <chrono>

#include "platform/ui/timednotice.h"

class QLineEdit;
class QPushButton;
class QTimer;

// The notice shown while the program takes control of a printer: it asks the user not
// to click, counts down in its own text and closes by itself.
namespace edorix::printopts::ui {

// The controls of the main window the notice works with.
struct TimedNoticeControls {
  QPushButton* Command4;  // raises the notice
  QTimer* Timer1;         // drives its countdown, and runs only while it is shown
  QLineEdit* Text1;       // gets the outcome
};

// The printer-control notice: its caption, text and relabelled buttons, five ticks of
// `tick` each whose texts count 4, 3, 2, 1, 0, and the Retry answer at the end.
platform::ui::TimedNoticeRequest printerControlNotice(std::chrono::milliseconds tick);

// The outcome text for the answer that closed the notice.
QString noticeOutcome(platform::ui::NoticeButton answer);

// The Click of `Command4`.
class TimedNoticeHandler : public QObject {
  Q_OBJECT
 public:
  // Connects `Command4`; `notice` shows the notice over the button's window, `tick` is
  // the length of one tick of its countdown.
  TimedNoticeHandler(const TimedNoticeControls& controls, platform::ui::TimedNotice& notice,
                     std::chrono::milliseconds tick);

  // Shows the notice, waits until it closes, and writes the outcome into `Text1`.
  void Command4_Click();

 private:
  TimedNoticeControls m_ui;
  platform::ui::TimedNotice& m_notice;
  std::chrono::milliseconds m_tick;
};

}  // namespace edorix::printopts::ui
