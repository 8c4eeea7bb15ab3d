#pragma once

#include <QObject>

#include "platform/processes.h"

class QPushButton;

// Ending the companion program from the main window.
namespace edorix::printopts::ui {

// The Click of `Command6`.
class ProcessControlHandler : public QObject {
  Q_OBJECT
 public:
  // Connects `Command6`; `processes` lists and ends the current user's processes.
  ProcessControlHandler(QPushButton* Command6, platform::Processes& processes);

  // Ends up to ten processes of the companion program, one per look at the process
  // list; shows nothing and reports nothing, whatever happens.
  void Command6_Click();

 private:
  platform::Processes& m_processes;
};

}  // namespace edorix::printopts::ui
