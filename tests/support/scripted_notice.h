#pragma once

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/timednotice.h"

namespace edorix::test {

// Answers timed notices without a modal loop and records them. An unscripted notice
// runs its countdown at once: every tick's text is recorded and the timeout answer
// returned; a scripted answer stands for a button pressed before the first tick.
class ScriptedNotice : public platform::ui::TimedNotice {
 public:
  // The next notice is closed by `button` before its first tick.
  void setNextAnswer(platform::ui::NoticeButton button) { m_next = button; }

  platform::ui::NoticeButton show(QWidget*,
                                  const platform::ui::TimedNoticeRequest& request) override {
    requests.push_back(request);
    texts.push_back({request.text});
    if (const auto answer = std::exchange(m_next, std::nullopt)) return *answer;
    for (int tick = 1; tick <= request.ticks; ++tick)
      if (request.textAfterTick) texts.back() << request.textAfterTick(tick);
    return request.timeoutAnswer;
  }

  std::vector<platform::ui::TimedNoticeRequest> requests;
  std::vector<QStringList> texts;  // per notice: its first text, then the text of each tick

 private:
  std::optional<platform::ui::NoticeButton> m_next;
};

}  // namespace edorix::test
