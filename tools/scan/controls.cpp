#include "controls.h"

#include <QApplication>
#include <QWidget>

namespace edorix::scan {
namespace {

QWidget* openWindow(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == name) return window;
  return nullptr;
}

QObject* controlOf(QWidget* window, const QString& name) {
  for (QObject* object : window->findChildren<QObject*>(name))
    if (windowOf(object) == window) return object;
  return nullptr;
}

}  // namespace

QWidget* windowOf(QObject* control) {
  for (QObject* object = control; object; object = object->parent())
    if (object->isWidgetType()) return static_cast<QWidget*>(object)->window();
  return nullptr;
}

FoundControl findControl(QWidget* mainWindow, const QString& name) {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot < 0) {
    if (QObject* control = controlOf(mainWindow, name)) return {control, {}};
    if (name == mainWindow->objectName()) return {mainWindow, {}};
    if (QWidget* window = openWindow(name)) return {window, {}};
    return {nullptr, "the main window has no control named \"" + name.toStdString() + "\""};
  }
  const QString windowName = name.left(dot);
  const QString controlName = name.mid(dot + 1);
  QWidget* window = windowName == mainWindow->objectName() ? mainWindow : openWindow(windowName);
  if (!window) return {nullptr, "no window named \"" + windowName.toStdString() + "\" is open"};
  if (QObject* control = controlOf(window, controlName)) return {control, {}};
  return {nullptr, "the window " + windowName.toStdString() + " has no control named \"" +
                       controlName.toStdString() + "\""};
}

}  // namespace edorix::scan
