#pragma once

#include <QString>
#include <string>

class QObject;
class QWidget;

// Finding a control of a window by the name the command line gives it.
namespace edorix::scan {

// A control found by name, or what was wrong with the name.
struct FoundControl {
  QObject* control = nullptr;  // null when not found
  std::string error;           // why not, when not found
};

// The window a control belongs to: the window of the nearest widget at or above it.
QWidget* windowOf(QObject* control);

// Finds `name` as it stands at this moment: "NAME" is a control of `mainWindow` (a
// widget, a menu entry or a timer, by object name) or, when it has none of that name,
// an open window of that name itself; "WINDOW.NAME" is a control of the open window
// named WINDOW. Controls of a window opened from another never count as the other's.
FoundControl findControl(QWidget* mainWindow, const QString& name);

}  // namespace edorix::scan
