#include "support/modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace edorix::test {
namespace {

// Polls the active modal widget until it is a visible `Dialog`, then acts on it.
template <class Dialog>
void whenShown(std::function<void(Dialog*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(2);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(dialog);
  });
  poll->start();
}

}  // namespace

void whenMessageBoxShown(std::function<void(QMessageBox*)> act) {
  whenShown<QMessageBox>(std::move(act));
}

void whenFileDialogShown(std::function<void(QFileDialog*)> act) {
  whenShown<QFileDialog>(std::move(act));
}

}  // namespace edorix::test
