#pragma once

class QListWidget;
class QWidget;

namespace edorix::platform::ui {
class Desktop;
}
namespace edorix::printopts::ui {
class ChosenPdfFolder;
class Form5;
struct OutputControls;
}  // namespace edorix::printopts::ui

namespace edorix::convert::ui {

// What "查看结果" opens: the folder of the output mode, handed to the desktop with
// `owner` as the window it belongs to. Beside the source: the folder of the first
// document of `List2`; chosen folder: the chosen PDF folder; merge: the folder of
// Form5's `Text2`. Nothing opens for printing, for a mode without a folder (no
// document, no folder chosen) or when no mode is selected; what the desktop
// makes of it is not looked at.
void viewResults(QWidget* owner, const printopts::ui::OutputControls& output,
                 const QListWidget* List2, const printopts::ui::ChosenPdfFolder& pdfFolder,
                 const printopts::ui::Form5& form5, platform::ui::Desktop& desktop);

}  // namespace edorix::convert::ui
