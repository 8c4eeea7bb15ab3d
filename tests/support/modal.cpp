#include "support/modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace edorix::test {

void whenMessageBoxShown(std::function<void(QMessageBox*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(2);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(box);
  });
  poll->start();
}

}  // namespace edorix::test
