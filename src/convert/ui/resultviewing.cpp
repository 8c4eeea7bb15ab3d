/*
 * Picks the folder that "查看结果" opens from whichever output mode is checked, and hands it to the
 * desktop as a local file URL.
 */
#include "convert/ui/resultviewing.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUrl>

#include "platform/fs.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/outputmodes.h"
#include "printopts/ui/pickfolder.h"

namespace edorix::convert::ui {

namespace {

QString firstDocumentFolder(const QListWidget* List2) {
  // An empty list gives an empty folder, which viewResults then does not open.
  if (List2->count() == 0) return {};
  const std::string path = platform::ui::fileNameBytes(List2->item(0)->text());
  return platform::ui::fileNameText(platform::GetFolderPart(path));
}

}  // namespace

void viewResults(QWidget* owner, const printopts::ui::OutputControls& output,
                 const QListWidget* List2, const printopts::ui::ChosenPdfFolder& pdfFolder,
                 const printopts::ui::Form5& form5, platform::ui::Desktop& desktop) {
  QString folder;
  // Only the first checked mode counts; with none checked the folder stays empty.
  if (output.cadmulu->isChecked())
    folder = firstDocumentFolder(List2);
  else if (output.onemulu->isChecked())
    folder = pdfFolder.folder();
  else if (output.hecheng->isChecked())
    folder = form5.controls().Text2->text();
  if (!folder.isEmpty()) desktop.openUrl(owner, QUrl::fromLocalFile(folder));
}

}  // namespace edorix::convert::ui
