#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/captions.h"
#include "platform/merge.h"
#include "platform/office/automation.h"
#include "platform/printers.h"
#include "platform/processes.h"
#include "platform/ui/desktop.h"
#include "platform/ui/timednotice.h"
#include "printopts/printerlist.h"

namespace edorix::app::ui {

// Everything the main window works with: the services it calls and the places it
// works in. The programs get the real ones from userServices() (app/exe), tests
// fakes. The caller owns it and keeps it, unchanged, for the whole life of the window.
struct Services {
  // Shows the dialogs and message boxes and opens addresses.
  std::unique_ptr<platform::ui::Desktop> desktop;
  // Opens and reads documents and workbooks, and drives the conversion job.
  std::unique_ptr<platform::office::AutomationFactory> automation;
  // Lists the printers at start and switches the default one for a print job; the
  // office checks its printer against the same ones.
  std::shared_ptr<platform::Printers> printers;
  // The notice `Command4` shows.
  std::unique_ptr<platform::ui::TimedNotice> timedNotice;
  // The processes `Command6` looks through.
  std::unique_ptr<platform::Processes> processes;
  // Merges the job's PDFs into one.
  std::unique_ptr<platform::MergeRunner> merge;

  std::string workspaceRoot;  // the detection workspace
  std::string programFolder;  // holds the help file
  // The merged PDFs' default folder, which holds the autosave folder.
  std::string paginorFolder;
  // The PDF printer's queue, preselected at start when installed.
  std::string pdfPrinter = printopts::kPdfPrinter;
  Endpoints endpoints;
  std::chrono::milliseconds noticeTick{1000};  // one tick of the notice's countdown
};

}  // namespace edorix::app::ui
