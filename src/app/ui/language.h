#pragma once

class QWidget;

namespace edorix::app::ui {

// Sets the English captions of the controls of `window` ("Form1", "Form3" or
// "frmAbout") whose root widget is `root`. Controls that do not exist yet are
// skipped; a window created later applies its own rows when it is built.
void applyEnglishCaptions(QWidget* root, const char* window);

}  // namespace edorix::app::ui
