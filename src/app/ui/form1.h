#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <stop_token>

#include "app/ui/services.h"
#include "detect/ui/detectioncontrols.h"
#include "doclist/ui/documentframe.h"
#include "printopts/ui/optionpanel.h"

class QGroupBox;
class QRadioButton;

namespace edorix::convert::ui {
class ConversionJob;
class Form3;
}  // namespace edorix::convert::ui
namespace edorix::doclist::ui {
class DocListHandlers;
}
namespace edorix::detect::ui {
class DetectionHandlers;
class Form2;
}  // namespace edorix::detect::ui
namespace edorix::printopts::ui {
class ChosenPdfFolder;
class Form5;
class OutputModeHandlers;
class PrinterHandlers;
class ProcessControlHandler;
class TimedNoticeHandler;
class WorksheetHandlers;
}  // namespace edorix::printopts::ui

namespace edorix::app::ui {

class ChiLanguage;
class FrmAbout;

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
  // Builds every control and handler on `services` and runs the start-up sequence.
  // `services` must outlive the window and stay as they are while it lives.
  explicit Form1(const Services& services);
  ~Form1() override;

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

  friend class Form1Access;  // the tests' and the tools' view of the inside (form1access.h)

  // Members go in the reverse order of their declaration: whatever holds a reference
  // to another member is declared after it. The controls are children of the window
  // and go after all of them.
  const Services& m_services;
  std::stop_source m_stop;

  QWidget* m_hiddenPanel = nullptr;
  doclist::ui::DocumentFrameControls m_h{};
  doclist::ui::HiddenDocumentControls m_documents{};
  detect::ui::DetectionControls m_detectionControls{};
  printopts::ui::OptionPanelControls m_options{};
  LanguageControls m_languageControls{};
  std::unique_ptr<ChiLanguage> m_language;
  std::unique_ptr<printopts::ui::ChosenPdfFolder> m_pdfFolder;

  // The secondary windows; the about box deletes itself when it closes, so only a
  // guarded pointer may refer to it (it holds nothing of the window's).
  std::unique_ptr<printopts::ui::Form5> m_form5;
  std::unique_ptr<convert::ui::Form3> m_form3;
  std::unique_ptr<detect::ui::Form2> m_form2;
  QPointer<FrmAbout> m_about;

  std::unique_ptr<doclist::ui::DocListHandlers> m_docList;
  std::unique_ptr<detect::ui::DetectionHandlers> m_detection;
  std::unique_ptr<printopts::ui::TimedNoticeHandler> m_timedNotice;
  std::unique_ptr<printopts::ui::ProcessControlHandler> m_processControl;
  std::unique_ptr<printopts::ui::WorksheetHandlers> m_worksheets;
  std::unique_ptr<printopts::ui::PrinterHandlers> m_printerHandlers;
  std::unique_ptr<printopts::ui::OutputModeHandlers> m_outputModes;
  std::unique_ptr<convert::ui::ConversionJob> m_job;
};

}  // namespace edorix::app::ui
