#pragma once

class QListWidget;
class QPushButton;
class QWidget;

namespace edorix::detect::ui {

// The detection controls that nobody sees: the run button `Command12`, the metadata
// reader `Command13` and the metadata list `List9`. Their object names are the names
// the tests and edorix-scan use.
struct DetectionControls {
  QPushButton* Command12;
  QPushButton* Command13;
  QListWidget* List9;
};

// Creates the hidden detection controls inside `panel`.
DetectionControls buildHiddenDetectionControls(QWidget* panel);

}  // namespace edorix::detect::ui
