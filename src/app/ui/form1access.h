#pragma once

#include <stop_token>

#include "app/ui/form1.h"
#include "convert/ui/conversionjob.h"
#include "convert/ui/form3.h"
#include "detect/ui/detectionhandlers.h"
#include "doclist/ui/doclisthandlers.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/pickfolder.h"
#include "printopts/ui/printerpanel.h"

namespace edorix::app::ui {

// The inside of a main window, for the tests and the tools that drive it
// (edorix-scan, the benches); the program itself never reaches in.
class Form1Access {
 public:
  // A view of `form`, valid while the window lives.
  explicit Form1Access(const Form1& form) : m_form(form) {}

  // The never-shown container of the internal and print-option controls.
  QWidget* hiddenPanel() const { return m_form.m_hiddenPanel; }
  // The document list's handlers: the additions, the drop, the list editing.
  doclist::ui::DocListHandlers& docList() const { return *m_form.m_docList; }
  // The detection run's handlers.
  detect::ui::DetectionHandlers& detection() const { return *m_form.m_detection; }
  // The print options' controls, as the conversion job reads them.
  const printopts::ui::OptionPanelControls& options() const { return m_form.m_options; }
  // The one chosen PDF folder of the program.
  const printopts::ui::ChosenPdfFolder& chosenPdfFolder() const { return *m_form.m_pdfFolder; }
  // The function choice's handlers; they tell when the result buttons follow it.
  printopts::ui::PrinterHandlers& printerHandlers() const { return *m_form.m_printerHandlers; }
  // The merged-file dialog, loaded at start and kept for the whole run.
  printopts::ui::Form5& form5() const { return *m_form.m_form5; }
  // The conversion job's progress window, made with the main window and kept for the
  // whole run (a window of its own, not a child of the main window).
  convert::ui::Form3& form3() const { return *m_form.m_form3; }
  // The conversion job `Command2` starts.
  convert::ui::ConversionJob& conversionJob() const { return *m_form.m_job; }
  // Requested when the window closes; every long operation (the detection run, the
  // conversion job) ends at its next pause once it is.
  std::stop_token stopToken() const { return m_form.m_stop.get_token(); }

 private:
  const Form1& m_form;
};

}  // namespace edorix::app::ui
