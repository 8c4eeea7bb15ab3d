#include "printopts/ui/pickfolder.h"

#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "printopts/outputmodes.h"

namespace edorix::printopts::ui {

QString ChosenPdfFolder::PickFolder(QWidget* owner, const QString& prompt) {
  const QString chosen = m_desktop.chooseFolder(owner, prompt);
  if (!chosen.isEmpty())
    m_folder = platform::ui::fileNameText(chosenFolderText(platform::ui::fileNameBytes(chosen)));
  return m_folder;
}

}  // namespace edorix::printopts::ui
