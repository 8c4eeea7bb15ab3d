#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "app/captions.h"
#include "detect/ui/detectioncontrols.h"
#include "doclist/ui/documentframe.h"
#include "platform/office/automation.h"
#include "platform/printers.h"
#include "printopts/printerlist.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/optionpanel.h"
#include "printopts/ui/printerpanel.h"

class QGroupBox;
class QRadioButton;

namespace edorix::platform {
class MergeRunner;
class Processes;
}  // namespace edorix::platform
namespace edorix::convert::ui {
class ConversionJob;
class Form3;
}  // namespace edorix::convert::ui
namespace edorix::platform::ui {
class Desktop;
class TimedNotice;
}  // namespace edorix::platform::ui
namespace edorix::printopts::ui {
class ProcessControlHandler;
class TimedNoticeHandler;
}  // namespace edorix::printopts::ui
namespace edorix::doclist::ui {
class DocListHandlers;
}
namespace edorix::detect::ui {
class DetectionHandlers;
class Form2;
}  // namespace edorix::detect::ui
namespace edorix::printopts::ui {
class ChosenPdfFolder;
class OutputModeHandlers;
class WorksheetHandlers;
}  // namespace edorix::printopts::ui

namespace edorix::app::ui {

class ChiLanguage;
class FrmAbout;

// Where the main window works and what it opens; defaults are the user's places.
struct Form1Settings {
  std::string workspaceRoot;  // the detection workspace; empty: the per-user cache
  std::string programFolder;  // holds the help file; empty: the executable's folder
  // The merged PDFs' default folder, which holds the autosave folder; empty: ~/paginor/.
  std::string paginorFolder;
  // The PDF printer's queue, preselected at start when installed.
  std::string pdfPrinter = printopts::kPdfPrinter;
  Endpoints endpoints;
  // The notice `Command4` shows and the processes `Command6` looks through; empty: the
  // real ones (a message box on the screen, this system's processes).
  std::shared_ptr<platform::ui::TimedNotice> timedNotice;
  std::shared_ptr<platform::Processes> processes;
  // What merges the job's PDFs; empty: `twp` beside the program.
  std::shared_ptr<platform::MergeRunner> merge;
  std::chrono::milliseconds noticeTick{1000};  // one tick of the notice's countdown
};

// The language controls of the never-shown panel.
struct LanguageControls {
  QGroupBox* Frame14;
  QRadioButton* chi;
  QRadioButton* eng;
};

// The main window. It owns every control for the whole run: the visible frame `h`
// and the panel of controls nobody sees. It builds them from the subsystems'
// panels, hands each subsystem's handlers the controls they work on, wires what
// one panel tells the others, and runs the start-up sequence.
class Form1 : public QMainWindow {
  Q_OBJECT
 public:
  // `desktop` shows the dialogs and opens addresses; `automation` (required: the
  // programs hand in LibreOffice, tests a fake) opens and reads workbooks;
  // `printers` (required: the programs hand in CUPS) lists the printers at start.
  Form1(std::unique_ptr<platform::ui::Desktop> desktop, Form1Settings settings,
        std::unique_ptr<platform::office::AutomationFactory> automation,
        std::unique_ptr<platform::Printers> printers);
  // Ends the handlers and the secondary windows before the services they hold.
  ~Form1() override;

  // The never-shown container of the internal and print-option controls.
  QWidget* hiddenPanel() const { return m_hiddenPanel; }
  platform::ui::Desktop& desktop() const { return *m_desktop; }
  doclist::ui::DocListHandlers& docList() const { return *m_docList; }
  detect::ui::DetectionHandlers& detection() const { return *m_detection; }
  platform::Printers& printers() const { return *m_printers; }
  // The print options' controls, for the conversion job that reads them.
  const printopts::ui::OptionPanelControls& options() const { return m_options; }
  // The one chosen PDF folder of the program.
  const printopts::ui::ChosenPdfFolder& chosenPdfFolder() const { return *m_pdfFolder; }
  // The function choice's handlers; they tell when the result buttons follow it.
  printopts::ui::PrinterHandlers& printerHandlers() const { return *m_printerHandlers; }
  // The merged-file dialog, loaded at start and kept for the whole run.
  printopts::ui::Form5& form5() const { return *m_form5; }
  // The conversion job's progress window, made with the main window and kept for
  // the whole run (it is a window of its own, not owned by this one).
  convert::ui::Form3& form3() const { return *m_form3; }
  convert::ui::ConversionJob& conversionJob() const { return *m_job; }
  // Requested when the window closes; every long operation (the detection run, the
  // conversion job) ends at its next pause once it is.
  std::stop_token stopToken() const { return m_stop.get_token(); }

  // Shows the window centred on its screen.
  void showCentred();

  void eng_Click();
  void visit_Click();
  void order_Click();
  void lianxi_Click();
  void help_Click();
  void config_Click();
  void aaa_Click();
  void exit_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void wirePanels();
  void startUp();

  // Services first: members are destroyed in reverse order, so everything below
  // that holds a reference to them goes before them.
  std::unique_ptr<platform::ui::Desktop> m_desktop;
  std::unique_ptr<platform::office::AutomationFactory> m_automation;
  std::unique_ptr<platform::Printers> m_printers;
  Form1Settings m_settings;
  std::stop_source m_stop;

  QWidget* m_hiddenPanel = nullptr;
  doclist::ui::DocumentFrameControls m_h{};
  doclist::ui::HiddenDocumentControls m_documents{};
  detect::ui::DetectionControls m_detectionControls{};
  printopts::ui::OptionPanelControls m_options{};
  LanguageControls m_languageControls{};
  std::unique_ptr<ChiLanguage> m_language;

  std::unique_ptr<doclist::ui::DocListHandlers> m_docList;
  std::unique_ptr<detect::ui::DetectionHandlers> m_detection;
  std::unique_ptr<printopts::ui::TimedNoticeHandler> m_timedNotice;
  std::unique_ptr<printopts::ui::ProcessControlHandler> m_processControl;
  std::unique_ptr<printopts::ui::ChosenPdfFolder> m_pdfFolder;
  QPointer<printopts::ui::Form5> m_form5;
  std::unique_ptr<printopts::ui::WorksheetHandlers> m_worksheets;
  std::unique_ptr<printopts::ui::PrinterHandlers> m_printerHandlers;
  std::unique_ptr<printopts::ui::OutputModeHandlers> m_outputModes;
  std::unique_ptr<convert::ui::Form3> m_form3;
  std::unique_ptr<convert::ui::ConversionJob> m_job;
  QPointer<FrmAbout> m_about;
  QPointer<detect::ui::Form2> m_form2;
};

}  // namespace edorix::app::ui
