#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "platform/ui/twips.h"

namespace edorix::platform::ui {

void setUpControl(QWidget* widget, const ControlRow& row) {
  widget->setObjectName(QString::fromLatin1(row.name));
  if (row.caption) {
    const QString caption = QString::fromUtf8(row.caption);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      group->setTitle(caption);
    else if (auto* text = qobject_cast<QLineEdit*>(widget))
      text->setText(caption);
    else
      qFatal("control %s cannot show a caption", row.name);
  }
  placeTwips(widget, row.left, row.top, row.width, row.height);
}

void centreOnScreen(QWidget* window, const QWidget* mainWindow) {
  const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QSize frame = window->frameGeometry().size();
  if (frame == window->size() && mainWindow && mainWindow != window)
    frame += mainWindow->frameGeometry().size() - mainWindow->size();
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

}  // namespace edorix::platform::ui
