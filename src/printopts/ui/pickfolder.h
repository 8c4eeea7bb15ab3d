#pragma once

#include <QString>

class QWidget;

namespace edorix::platform::ui {
class Desktop;
}

namespace edorix::printopts::ui {

// The chosen PDF folder: one folder for the whole program, empty at start, where
// the per-document PDFs of `onemulu` go and from which the merged-file dialog takes
// its folder. PickFolder is the only thing that changes it.
class ChosenPdfFolder {
 public:
  // Folders are chosen through `desktop`, which must outlive this object.
  explicit ChosenPdfFolder(platform::ui::Desktop& desktop) : m_desktop(desktop) {}

  // PickFolder: shows the folder chooser over `owner` with `prompt` as its title. A
  // chosen folder becomes the chosen PDF folder (the root "/" as it is, any other
  // without a trailing "/"); a cancel keeps it as it was. Returns the chosen PDF
  // folder either way, empty when none was ever chosen.
  QString PickFolder(QWidget* owner, const QString& prompt);

  // The chosen PDF folder; empty until a folder has been chosen.
  const QString& folder() const { return m_folder; }

 private:
  platform::ui::Desktop& m_desktop;
  QString m_folder;
};

}  // namespace edorix::printopts::ui
