#pragma once

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace edorix::printopts::ui {

// The worksheet-selection controls of the never-shown panel; their object names are
// the names the tests and edorix-scan use.
struct WorksheetControls {
  QTabWidget* sstab1;  // tab 0 by position, tab 1 by name, tab 2 notes
  // Tab 0: selection by position.
  QGroupBox* Frame10;       // "工作表选择"
  QListWidget* sheet000;    // the numbered positions, each with a check box
  QGroupBox* Frame7;        // "选择工作表", one option group
  QRadioButton* allsheet;   // every worksheet
  QRadioButton* partsheet;  // the checked positions
  QPushButton* allselect;
  QPushButton* notallselect;
  // Tab 1: selection by name.
  QGroupBox* Frame5;        // "工作表选择"
  QListWidget* List3;       // the available names; each click toggles an entry
  QListWidget* List4;       // the chosen names; one entry selectable
  QPushButton* cmdadd3;     // ">"
  QPushButton* cmdAddAll3;  // ">>"
  QPushButton* cmddel3;     // "<"
  QPushButton* cmdDelAll3;  // "<<"
  QPushButton* rechoose;
  // The by-name switch, in the page-setup frame Frame2.
  QCheckBox* Check1;
  // Further triggers of the sheet listing and the choice of workbooks.
  QCheckBox* Check3;
  QPushButton* Command5;
  QPushButton* Command1;
};

// Creates the worksheet-selection controls inside the never-shown `panel`, and
// `Check1` inside the page-setup frame `frame2`. `sheet000` starts empty.
WorksheetControls buildWorksheetControls(QWidget* panel, QWidget* frame2);

// Fills `sheet000` with its numbered positions, all checked, the first current.
void fillSheetPositions(const WorksheetControls& controls);

}  // namespace edorix::printopts::ui
