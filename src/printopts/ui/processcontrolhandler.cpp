#include "printopts/ui/processcontrolhandler.h"

#include <QPushButton>

#include "printopts/processcontrol.h"

namespace edorix::printopts::ui {

namespace {
constexpr int kAttempts = 10;
}

ProcessControlHandler::ProcessControlHandler(QPushButton* Command6, platform::Processes& processes)
    : m_processes(processes) {
  connect(Command6, &QPushButton::clicked, this, &ProcessControlHandler::Command6_Click);
}

void ProcessControlHandler::Command6_Click() {
  // Every call looks at a fresh list, so each ends the next such process; a process
  // that cannot be ended is met again by every later call.
  for (int i = 0; i < kAttempts; ++i) KillProcessByName(m_processes, kCompanionProgram);
}

}  // namespace edorix::printopts::ui
