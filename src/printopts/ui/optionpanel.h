#pragma once

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;

namespace edorix::printopts::ui {

// The print-option controls of the never-shown panel, named as in the window
// description: the worksheet name lists `List3` (available) and `List4` (chosen)
// and the instruction label `Label1`, which also shows the detection run's status;
// the button of the timed notice `Command4` with its countdown timer `Timer1`, and the
// button `Command6` that ends the companion program.
struct OptionPanelControls {
  QListWidget* List3;
  QListWidget* List4;
  QLabel* Label1;
  QPushButton* Command4;
  QPushButton* Command6;
  QTimer* Timer1;  // runs only while a timed notice is shown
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
