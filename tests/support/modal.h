#pragma once

#include <functional>

class QFileDialog;
class QMessageBox;

namespace edorix::test {

// Acts on a modal message box from inside its own event loop: arm this before the
// call that blocks, and `act` runs once the box is the active modal widget (it is
// polled every few milliseconds). Nothing happens when no box appears.
void whenMessageBoxShown(std::function<void(QMessageBox*)> act);

// As whenMessageBoxShown, for a file dialog.
void whenFileDialogShown(std::function<void(QFileDialog*)> act);

}  // namespace edorix::test
