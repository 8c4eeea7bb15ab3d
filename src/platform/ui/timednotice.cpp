#include "platform/ui/timednotice.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace edorix::platform::ui {

namespace {

constexpr std::array<NoticeButton, 3> kButtons{NoticeButton::Abort, NoticeButton::Retry,
                                               NoticeButton::Ignore};

std::size_t indexOf(NoticeButton button) {
  const auto found = std::find(kButtons.begin(), kButtons.end(), button);
  return found == kButtons.end() ? 0 : static_cast<std::size_t>(found - kButtons.begin());
}

}  // namespace

NoticeButton QtTimedNotice::show(QWidget* owner, const TimedNoticeRequest& request) {
  QMessageBox box(QMessageBox::Information, request.caption, request.text, QMessageBox::NoButton,
                  owner);
  // Buttons of one role keep the order they are added in, whatever the platform's button
  // order; with no cancel-like button the box has no escape button, so neither Escape nor
  // its window's close button can close it.
  std::array<QPushButton*, 3> buttons{};
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    buttons[i] = box.addButton(request.buttonTexts[i], QMessageBox::ActionRole);
  box.setDefaultButton(buttons[0]);

  QTimer ownTimer;
  QTimer& timer = request.timer ? *request.timer : ownTimer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(request.tick);
  int ticks = 0;
  const QMetaObject::Connection countdown = QObject::connect(&timer, &QTimer::timeout, &box, [&] {
    ++ticks;
    if (request.textAfterTick) box.setText(request.textAfterTick(ticks));
    if (ticks >= request.ticks) {
      timer.stop();
      QPushButton* button = buttons[indexOf(request.timeoutAnswer)];
      button->setFocus();
      button->click();
    }
  });
  if (request.ticks > 0) timer.start();
  box.exec();
  timer.stop();
  QObject::disconnect(countdown);  // a timer of the caller's outlives this notice

  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return kButtons[i];
  return NoticeButton::Abort;  // closed without a button: the program is ending
}

}  // namespace edorix::platform::ui
