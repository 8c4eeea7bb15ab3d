#include "printopts/ui/timednoticehandler.h"

#include <QLineEdit>
#include <QPushButton>

namespace edorix::printopts::ui {

using platform::ui::NoticeButton;

namespace {

// The lines above the countdown; line breaks are CR LF, as everywhere in the notice.
QString noticeHead() {
  return QStringLiteral("正在控制打印机，请勿点击.\r\n欢迎使用TarnwellPaginor软件！.\r\n\r\n将在 ");
}

constexpr int kTicks = 5;

}  // namespace

platform::ui::TimedNoticeRequest printerControlNotice(std::chrono::milliseconds tick) {
  platform::ui::TimedNoticeRequest request;
  request.caption = QStringLiteral("Paginor V3.93-正在控制打印机");
  // The trailing blanks widen the box so that the later texts fit.
  request.text = noticeHead() + QStringLiteral("5秒后关闭。") + QString(20, QLatin1Char(' '));
  request.buttonTexts = {QStringLiteral("Tabulon..."), QStringLiteral("Velkorin"),
                         QStringLiteral("2009-5")};
  request.ticks = kTicks;
  request.tick = tick;
  // The count starts from 5 whatever the number of ticks.
  request.textAfterTick = [](int ticks) {
    return noticeHead() + QString::number(5 - ticks) + QStringLiteral("秒后关闭");
  };
  request.timeoutAnswer = NoticeButton::Retry;
  return request;
}

QString noticeOutcome(NoticeButton answer) {
  switch (answer) {
    case NoticeButton::Abort:
      return QStringLiteral("在 timeout 前 选择 按钮被按下");
    case NoticeButton::Retry:
      return QStringLiteral("按下 开始 或者 timeout ");
    case NoticeButton::Ignore:
      return QStringLiteral(" timeout 前 按下 跳过 ");
  }
  return {};
}

TimedNoticeHandler::TimedNoticeHandler(const TimedNoticeControls& controls,
                                       platform::ui::TimedNotice& notice,
                                       std::chrono::milliseconds tick)
    : m_ui(controls), m_notice(notice), m_tick(tick) {
  connect(m_ui.Command4, &QPushButton::clicked, this, &TimedNoticeHandler::Command4_Click);
}

void TimedNoticeHandler::Command4_Click() {
  platform::ui::TimedNoticeRequest request = printerControlNotice(m_tick);
  request.timer = m_ui.Timer1;
  const NoticeButton answer = m_notice.show(m_ui.Command4->window(), request);
  m_ui.Text1->setText(noticeOutcome(answer));
}

}  // namespace edorix::printopts::ui
