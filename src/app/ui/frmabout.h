#pragma once

#include <QDialog>

namespace edorix::platform::ui {
class LanguageSource;
}

namespace edorix::app::ui {

// The about box: modeless, fixed size, centred on the screen of `mainWindow`;
// `cmdOK` is both the default and the cancel button, so Enter and Esc close it.
// Closing discards it.
class FrmAbout : public QDialog {
  Q_OBJECT
 public:
  // Built in the language `language` holds at this moment.
  FrmAbout(QWidget* mainWindow, const platform::ui::LanguageSource& language);
};

}  // namespace edorix::app::ui
