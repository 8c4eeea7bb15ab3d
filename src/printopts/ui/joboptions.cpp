#include "printopts/ui/joboptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/ui/filenames.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/optionpanel.h"
#include "printopts/ui/pickfolder.h"

namespace edorix::printopts::ui {
namespace {

OutputMode outputMode(const OutputControls& o) {
  if (o.hecheng->isChecked()) return OutputMode::Merge;
  if (o.onemulu->isChecked()) return OutputMode::ChosenFolder;
  if (o.cadmulu->isChecked()) return OutputMode::BesideSource;
  return OutputMode::Printer;
}

WorksheetTab worksheetTab(int index) {
  if (index == 1) return WorksheetTab::ByName;
  if (index == 2) return WorksheetTab::Notes;
  return WorksheetTab::ByPosition;
}

}  // namespace

JobOptions readJobOptions(const OptionPanelControls& panel, const ChosenPdfFolder& pdfFolder,
                          const Form5& form5) {
  const WorksheetControls& w = panel.worksheets;
  const PageSetupControls& p = panel.pageSetup;
  JobOptions job;
  OutputOptions& out = job.output;
  out.converting = panel.printers.cpdf->isChecked();
  out.sheetMode = sheetMode(w.Check1->isChecked(), w.allsheet->isChecked());
  for (int row = 0; row < w.List4->count(); ++row)
    out.chosenNames.push_back(w.List4->item(row)->text().toStdString());
  for (int row = 0; row < w.sheet000->count(); ++row)
    out.chosenPositions.push_back(w.sheet000->item(row)->checkState() == Qt::Checked);
  out.fitOnePageWide = p.Check2->isChecked();
  out.fitOnePage = p.Check4->isChecked();
  out.paperCode = paperCode(p.papersize->currentText().toStdString());
  out.orientationCode = orientationCode(p.fangxiang->currentText().toStdString());
  out.area = p.Option2->isChecked()   ? ExcelArea::All
             : p.Option3->isChecked() ? ExcelArea::PrintArea
                                      : ExcelArea::Auto;
  job.mode = outputMode(panel.output);
  job.worksheetTab = worksheetTab(w.sstab1->currentIndex());
  job.pdfFolder = platform::ui::fileNameBytes(pdfFolder.folder());
  job.mergedFile = form5.mergedFilePath();
  job.mergedFolder = platform::ui::fileNameBytes(form5.controls().Text2->text());
  job.printer = panel.printers.printer1->currentText().toStdString();
  return job;
}

}  // namespace edorix::printopts::ui
