#pragma once

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace edorix::printopts::ui {

// The page settings of the never-shown panel. They have no handlers: the job reads
// their values (the combo boxes by their current text, typed text included).
struct PageSetupControls {
  QGroupBox* Frame2;  // no caption; also holds the by-name switch Check1
  QLabel* Label2;     // "纸张大小："
  QComboBox* papersize;
  QLabel* Label3;  // "纸张方向："
  QComboBox* fangxiang;
  QCheckBox* Check2;      // fit to one page wide
  QCheckBox* Check4;      // fit to one page wide and tall
  QGroupBox* Frame13;     // "Excel 区域", one option group
  QRadioButton* Option1;  // automatic area
  QRadioButton* Option2;  // the whole sheet
  QRadioButton* Option3;  // the print areas
};

// Creates `Frame2` and `Frame13` inside the never-shown `panel`. `papersize` shows
// "A4"; both combo boxes take free text and keep their lists as they are.
PageSetupControls buildPageSetupControls(QWidget* panel);

// Fills the paper and orientation lists: `papersize` keeps showing its text,
// `fangxiang` shows its first entry. No entry is selected.
void fillPaperLists(const PageSetupControls& controls);

}  // namespace edorix::printopts::ui
