#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/office/automation.h"
#include "printopts/pagesetup.h"
#include "printopts/worksheets.h"

// The output of one document within the conversion job: a Word document or a
// presentation converted to a PDF or printed, a workbook's sheets chosen, set up and
// printed or exported, and the result lines the job shows for them. Every automation
// call that fails is skipped and the next step runs; nothing here shows a message.
namespace edorix::convert {

// The option values a job reads from the main window's controls.
struct OutputOptions {
  bool converting = true;  // `cpdf`: to PDF; otherwise print on the default printer
  printopts::SheetMode sheetMode = printopts::SheetMode::All;
  std::vector<std::string> chosenNames;  // `List4` of the main window, in list order
  std::vector<bool> chosenPositions;     // `sheet000`: entry k selected = position k + 1
  bool fitOnePageWide = false;           // `Check2`
  bool fitOnePage = false;               // `Check4`
  int paperCode = 0;                     // printopts::paperCode of `papersize`
  int orientationCode = 0;               // printopts::orientationCode of `fangxiang`
  printopts::ExcelArea area = printopts::ExcelArea::Auto;
};

// Which outputs a document gets, by texts anywhere in its full path, each test on
// its own: Word for ".doc" or ".DOC", PowerPoint for ".ppt" or ".PPT", Excel for
// ".xls" or ".XLS" (the x formats included). Other letter cases pass none.
struct DocumentKinds {
  bool word = false;
  bool powerPoint = false;
  bool excel = false;
};
DocumentKinds documentKinds(const std::string& path);

// The result line of a Word document or a workbook: the path, then "---转PDF----OK"
// (converting) or "---打印----OK" (printing) when `succeeded`; otherwise
// "---转PDF---不成功（文件不能正常打开，可能不是严格Excel格式）" or the same with "打印".
std::string resultLine(const std::string& path, bool converting, bool succeeded);

// Word output with the job's Word: opens `path`, saves it as PDF (format 17) at
// `outputPath` when converting or prints it, and closes it without saving. True when
// the document opened and its output succeeded.
bool outputWordDocument(platform::office::WordApplication& word, const std::string& path,
                        const std::string& outputPath, bool converting);

// PowerPoint output: a new PowerPoint object from `factory`, the presentation opened
// without a window, saved as PDF (format 32) at `outputPath` when converting, or
// printed as two copies, not collated, framed, fitted to the page, hidden slides left
// out. The presentation and its PowerPoint object are let go before returning: no
// save is asked for, and the presentation is not kept open by the job (the automation
// layer has no Close for it; letting its object go is the close). True when it opened
// and its output succeeded.
bool outputPresentation(platform::office::AutomationFactory& factory, const std::string& path,
                        const std::string& outputPath, bool converting);

// Excel output with the job's Excel: opens `path` (CorruptLoad 0), reads ReadOnly and
// calls `onOpened` with true when the workbook opened and is not read-only (the job
// adds the result line then); goes through the sheets by the sheet mode with their
// page setup, prints the chosen sheets or exports the visible ones as one PDF at
// `outputPath`, and closes the workbook without saving. Returns what `onOpened` got.
bool outputWorkbook(platform::office::ExcelApplication& excel, const std::string& path,
                    const std::string& outputPath, const OutputOptions& options,
                    const std::function<void(bool usable)>& onOpened);

}  // namespace edorix::convert
