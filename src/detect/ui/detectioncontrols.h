#pragma once

class QWidget;

namespace edorix::detect::ui {

// Creates the detection controls that nobody sees inside `panel`: the run button
// `Command12`, the metadata reader `Command13` and the metadata list `List9`.
void buildHiddenDetectionControls(QWidget* panel);

}  // namespace edorix::detect::ui
