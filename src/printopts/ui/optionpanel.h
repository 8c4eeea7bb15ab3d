#pragma once

class QWidget;

namespace edorix::printopts::ui {

// Creates the print-option controls inside the never-shown `panel`: the worksheet
// name lists `List3` (available) and `List4` (chosen) and the instruction label
// `Label1`, which the detection run also uses for its status text.
void buildOptionPanel(QWidget* panel);

}  // namespace edorix::printopts::ui
