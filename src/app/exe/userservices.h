#pragma once

#include "app/ui/services.h"

namespace edorix::app {

// The real services of the main window for the user running the program: Qt's dialogs
// and notices, LibreOffice with the programs' office settings, CUPS, this system's
// processes and `twp` beside the program; the places are the user's (platform/paths.h).
// Nothing is started yet: the office starts when a document is first opened.
ui::Services userServices();

}  // namespace edorix::app
