#pragma once

#include <QObject>
#include <string>

#include "printopts/ui/outputmodes.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace edorix::platform {
class Printers;
}
namespace edorix::platform::ui {
class LanguageSource;
}

namespace edorix::printopts::ui {

// The function and printer controls of the never-shown panel.
struct PrinterControls {
  QGroupBox* Frame8;    // "功能选择", one option group
  QRadioButton* cpdf;   // convert every document to PDF
  QRadioButton* plot;   // print every document on the printer named in printer1
  QGroupBox* Frame3;    // "选择打印机"
  QComboBox* printer1;  // free text with the installed printers to choose from
  QListWidget* List5;   // the installed printers as the system reports them
};

// Creates `Frame8`, `Frame3` and `List5` inside the never-shown `panel`.
PrinterControls buildPrinterControls(QWidget* panel);

// The function choice and the printer list, with the captions and enabled states
// that follow them.
class PrinterHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on `controls`, the output modes `output` and the result button
  // `Command10`; captions follow `language`. `pdfPrinter` names the PDF printer's
  // queue. All must outlive the handlers.
  PrinterHandlers(const PrinterControls& controls, const OutputControls& output,
                  QPushButton* Command10, const platform::ui::LanguageSource& language,
                  std::string pdfPrinter);

  // Builds the printer lists once, at start: `List5` and then `printer1` get the
  // installed printers in the system's order (blank names left out), `printer1`
  // shows the first and the PDF printer is selected when it is installed, which
  // runs the printer rule. With no printer both lists and the text stay empty.
  void buildPrinterList(platform::Printers& printers);

  // Selecting `cpdf`: converting, with the output modes for PDFs.
  void cpdf_Click();
  // Selecting `plot`: printing on printer1, merge option standing for direct printing.
  void plot_Click();
  // The printer rule: the caption of `hecheng` says whether printer1 names the PDF
  // printer.
  void printer1_Click();

 signals:
  // The result buttons follow the function: enabled for converting, disabled for
  // printing. `Command10` is set here; the progress window's button listens.
  void resultViewingEnabled(bool enabled);

 private:
  PrinterControls m_ui;
  OutputControls m_output;
  QPushButton* m_Command10;
  const platform::ui::LanguageSource& m_language;
  std::string m_pdfPrinter;
};

}  // namespace edorix::printopts::ui
