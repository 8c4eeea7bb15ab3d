#pragma once

#include <memory>
#include <string>

#include "app/ui/services.h"
#include "support/fake_merge.h"
#include "support/fake_office.h"
#include "support/fake_printers.h"
#include "support/fake_processes.h"
#include "support/scripted_desktop.h"
#include "support/scripted_notice.h"

namespace edorix::test {

// The main window's services made of fakes: scripted dialogs, the recording office,
// no printers, scripted notices, no processes and a recording merge; the workspace,
// the program folder and the folder of merged PDFs ("paginor/") below `root`. A test
// that wants another service assigns it before it builds the window.
inline app::ui::Services fakeServices(const std::string& root) {
  app::ui::Services services;
  services.desktop = std::make_unique<ScriptedDesktop>();
  services.automation = std::make_unique<FakeOffice>();
  services.printers = std::make_shared<FakePrinters>();
  services.timedNotice = std::make_unique<ScriptedNotice>();
  services.processes = std::make_unique<FakeProcesses>();
  services.merge = std::make_unique<FakeMerge>();
  services.workspaceRoot = root + "/workspace";
  services.programFolder = root + "/program";
  services.paginorFolder = root + "/paginor/";
  return services;
}

// The fake of type `Fake` behind `service`; a service of another type throws.
template <class Fake, class Pointer>
Fake& fakeOf(const Pointer& service) {
  return dynamic_cast<Fake&>(*service);
}

}  // namespace edorix::test
