#pragma once

#include <QObject>
#include <QWidget>

// Controls keep the names of the window description as objectNames; handlers of
// every subsystem find the controls they work on by those names.
namespace edorix::platform::ui {

// The outermost widget above `widget`: the main window for every control and
// for the windows it owns (Form2, Form3, the about box).
QWidget* mainWindowOf(const QWidget* widget);

// The control named `name` below `root`; aborts when it is missing, since every
// control a handler names is created with the window.
template <class T>
T* control(const QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("control %s is missing", name);
  return found;
}

// True while the Chinese interface language is selected (the option button `chi`
// of the main window). Every message shown in two versions chooses by this.
bool chineseSelected(const QWidget* anyControl);

// The Chinese or the English text, by the current interface language.
QString byLanguage(const QWidget* anyControl, const QString& chinese, const QString& english);

}  // namespace edorix::platform::ui
