#pragma once

#include <string>
#include <vector>

#include "printopts/pagesetup.h"
#include "printopts/worksheets.h"

// What a conversion job is asked to do, read once from the print options when it
// starts: the options of every document's output, where the PDFs go, the merged file,
// and the printer. A plain value, so that the job itself needs no window.
namespace edorix::printopts {

// The output mode, one option of the output panel.
enum class OutputMode {
  Merge,         // `hecheng`: every PDF into the autosave folder, merged at the end
  ChosenFolder,  // `onemulu`: one PDF per document in the chosen PDF folder
  BesideSource,  // `cadmulu`: one PDF per document beside the document
  Printer,       // `onepdf`: straight to the printer, no PDF
};

// The tab of the worksheet selection in front when the job starts.
enum class WorksheetTab {
  ByPosition,  // "按表顺序打印"
  ByName,      // "按表名打印"
  Notes,       // "说明"
};

// The options of one document's output.
struct OutputOptions {
  bool converting = true;  // `cpdf`: to PDF; otherwise print on the default printer
  SheetMode sheetMode = SheetMode::All;
  std::vector<std::string> chosenNames;  // `List4` of the main window, in list order
  std::vector<bool> chosenPositions;     // `sheet000`: entry k checked = position k + 1
  bool fitOnePageWide = false;           // `Check2`
  bool fitOnePage = false;               // `Check4`
  int paperCode = 0;                     // paperCode of `papersize`
  int orientationCode = 0;               // orientationCode of `fangxiang`
  ExcelArea area = ExcelArea::Auto;
};

struct JobOptions {
  OutputOptions output;
  OutputMode mode = OutputMode::BesideSource;
  WorksheetTab worksheetTab = WorksheetTab::ByPosition;
  std::string pdfFolder;     // the chosen PDF folder; empty when none is chosen
  std::string mergedFile;    // where the merged file is copied: folder, name, ".pdf"
  std::string mergedFolder;  // the folder part of it (`Text2` of `Form5`)
  std::string printer;       // `printer1`: the printer a printing job prints on
};

}  // namespace edorix::printopts
