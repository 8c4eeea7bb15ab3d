#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/outcome.h"
#include "platform/office/automation.h"
#include "printopts/joboptions.h"

// The output of one document within the conversion job: a Word document or a
// presentation converted to a PDF or printed, a workbook's sheets chosen, set up and
// printed or exported, and the result lines the job shows for them. Every automation
// call that fails is skipped and the next step runs; nothing here shows a message.
namespace edorix::convert {

using printopts::OutputOptions;

// Which outputs a document gets, by texts anywhere in its full path, each test on
// its own: Word for ".doc" or ".DOC", PowerPoint for ".ppt" or ".PPT", Excel for
// ".xls" or ".XLS" (the x formats included). Other letter cases pass none.
struct DocumentKinds {
  bool word = false;
  bool powerPoint = false;
  bool excel = false;
};
DocumentKinds documentKinds(const std::string& path);

// Word output with the job's Word: opens `path`, saves it as PDF (format 17) at
// `outputPath` when converting or prints it, and closes it without saving. None when
// the document opened and its output succeeded; otherwise why not.
FailureCause outputWordDocument(platform::office::WordApplication& word, const std::string& path,
                                const std::string& outputPath, bool converting);

// PowerPoint output: a new PowerPoint object from `factory`, the presentation opened
// without a window, saved as PDF (format 32) at `outputPath` when converting, or
// printed as two copies, not collated, framed, fitted to the page, hidden slides left
// out. The presentation and its PowerPoint object are let go before returning: no
// save is asked for, and the presentation is not kept open by the job (the automation
// layer has no Close for it; letting its object go is the close). None when it opened
// and its output succeeded; otherwise why not.
FailureCause outputPresentation(platform::office::AutomationFactory& factory,
                                const std::string& path, const std::string& outputPath,
                                bool converting);

// Excel output with the job's Excel: opens `path` (CorruptLoad 0) and calls `onOpened`
// once it is open (the job shows its line then); goes through the sheets by the sheet
// mode with their page setup, prints the chosen sheets or exports the visible ones as one
// PDF at `outputPath`, and closes the workbook without saving. A read-only workbook is
// output like any other: nothing is ever saved into it. None when the workbook opened and
// its PDF was written or at least one chosen sheet was printed and none failed; otherwise
// why not (NoSheetPrinted when printing chose no sheet).
FailureCause outputWorkbook(platform::office::ExcelApplication& excel, const std::string& path,
                            const std::string& outputPath, const OutputOptions& options,
                            const std::function<void()>& onOpened);

}  // namespace edorix::convert
