#pragma once

#include <QDialog>

namespace edorix::app::ui {

// The about box: modeless, fixed size; `cmdOK` is both the default and the cancel
// button, so Enter and Esc close it. Closing discards it.
class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAbout(QWidget* mainWindow);
};

}  // namespace edorix::app::ui
