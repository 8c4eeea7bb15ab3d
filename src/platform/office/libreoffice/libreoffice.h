#pragma once

#include <memory>

#include "platform/office/automation.h"
#include "platform/office/settings.h"

// The real automation backend: LibreOffice driven out of process through C++ UNO.
//
// Each application object starts its own office the first time it needs one: the
// program's soffice.bin, headless and invisible, in its own process group, with a
// private profile below `profileRoot` (never the user's own profile, never shared
// by two running offices) and a unique pipe; it dies with the thread that started
// it, and the object's destructor or Quit ends it (terminate, then the group is
// killed). Documents are loaded hidden, from a private copy, with links not updated
// and macros never executed, so the user's files are never written and no lock file
// appears beside them. Every call runs under a deadline: a watchdog thread (the
// factory's one thread) kills an office that does not answer in time; the call and
// every later call of that object then fail.
//
// A visible Excel (Visible true before Open) is an ordinary office of its own with
// windows, started detached so that it stays with the user after Edorix is done.
namespace edorix::platform::office {

// A factory of LibreOffice-backed automation objects. Creation itself starts nothing;
// it fails with Unavailable when the identifier is unknown or no office is installed.
std::unique_ptr<AutomationFactory> createLibreOfficeAutomation(const OfficeSettings& settings = {});

}  // namespace edorix::platform::office
