#pragma once

#include "printopts/ui/outputmodes.h"
#include "printopts/ui/pagesetup.h"
#include "printopts/ui/printerpanel.h"
#include "printopts/ui/worksheetpanel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace edorix::printopts::ui {

// The print-option controls of the never-shown panel, grouped as their frames group
// them, with the engine's auxiliary controls. Their object names are the names the
// tests and edorix-scan use.
struct OptionPanelControls {
  WorksheetControls worksheets;
  PageSetupControls pageSetup;
  PrinterControls printers;
  OutputControls output;
  // The instruction of the worksheet selection; the detection run shows its status here.
  QLabel* Label1;
  QPushButton* Command2;   // "开始打印/转换": starts the conversion job
  QPushButton* Command10;  // "查看结果": views the job's results
  QPushButton* Command3;
  QPushButton* Command4;  // shows the timed notice
  QPushButton* Command6;  // ends the companion process
  QListWidget* List1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QTimer* Timer1;  // drives the timed notice's countdown; stopped otherwise
};

// Creates the print-option controls inside the never-shown `panel`.
OptionPanelControls buildOptionPanel(QWidget* panel);

// The document list's de-duplication after every addition: later copies of a
// worksheet name leave `List3`, and so does any name equal to the placeholder
// marker; the order of the rest is kept.
void dedupeWorksheetNames(const OptionPanelControls& panel);

// Empties `List3` and then `List4`, as the document list's clear does.
void clearWorksheetLists(const OptionPanelControls& panel);

}  // namespace edorix::printopts::ui
