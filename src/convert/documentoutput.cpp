/*
 * Carries one document through the office automation layer: a Word document or presentation is
 * saved as PDF or printed, and a workbook is opened, walked by its sheet mode and then printed
 * sheet by sheet or exported once. Each sheet walker activates every chosen worksheet, sets its
 * page up through the active sheet, prints it only when not converting, and hides unchosen ones so
 * they stay out of the export. Printed collects the count of printed sheets and the first print
 * failure, and outputWorkbook turns it into the outcome. Setup, hiding and closing failures only
 * reach the log through skip.
 */
#include "convert/documentoutput.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/log.h"

namespace edorix::convert {
namespace {

using namespace platform::office;

// The format codes saveAs is given for PDF output.
constexpr int kWordPdfFormat = 17;
constexpr int kPowerPointPdfFormat = 32;

// Goes on past a call whose failure leaves the document's outcome as it is (a page setup,
// a sheet left visible, a close), with a line in the log.
void skip(std::string_view what, const CallResult& call) {
  platform::skipFailure(platform::LogCategory::Job, what, call);
}

// The page setup of the active sheet by the fit switches; nothing (and no paper
// size) when neither is on.
void setUpActiveSheet(ExcelWorkbook& workbook, bool fitWide, bool fitPage, int paperCode) {
  if (!fitWide && !fitPage) return;
  Result<std::unique_ptr<ExcelSheet>> active = workbook.activeSheet();
  if (!active.ok() || !active.value) return;
  const std::unique_ptr<ExcelPageSetup> setup = active.value->pageSetup();
  // Paper size goes after the fit settings when fitting wide, but before zoom when only fitting a
  // page; a paperCode of 0 leaves the paper as it is.
  const auto paper = [&] {
    if (paperCode != 0) skip("page setup: paper size", setup->setPaperSize(paperCode));
  };
  if (fitWide) {
    skip("page setup: zoom", setup->setZoom(false));
    skip("page setup: fit to pages wide", setup->setFitToPagesWide(1));
    // With fitPage also on, tall is 1 as well; otherwise 0 is passed, so only the width is bound.
    skip("page setup: fit to pages tall", setup->setFitToPagesTall(fitPage ? 1 : 0));
    paper();
  } else {
    paper();
    skip("page setup: zoom", setup->setZoom(false));
    skip("page setup: fit to pages tall", setup->setFitToPagesTall(1));
  }
}

// An orientationCode of 0 leaves the sheet's orientation untouched.
void setOrientation(ExcelSheet& sheet, int orientationCode) {
  if (orientationCode != 0)
    skip("page setup: orientation", sheet.pageSetup()->setOrientation(orientationCode));
}

// What printing the chosen sheets of a workbook came to.
struct Printed {
  // Sheets whose printOut succeeded.
  int sheets = 0;
  FailureCause failure = FailureCause::None;  // of the first sheet that failed
};

// The sheet is fetched again through sheets(); when that fetch fails, its call stands as the
// failure. Only the first failure is kept, and later successes still count.
void printSheet(ExcelWorkbook& workbook, int position, Printed& printed) {
  Result<std::unique_ptr<ExcelSheet>> sheet = workbook.sheets().item(position);
  const CallResult call = sheet.ok() && sheet.value ? sheet.value->printOut() : sheet.call;
  if (call.ok()) {
    ++printed.sheets;
  } else if (printed.failure == FailureCause::None) {
    printed.failure = causeOf(call, false);
  }
}

// Names are joined with no separator, so {"Sheet1", "Sheet2"} gives "Sheet1Sheet2".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name;
  return text;
}

// A worksheet is chosen when its name occurs anywhere in the joined text: "Sheet" and "1Sheet"
// both match "Sheet1Sheet2". Chosen sheets get the fit setup but no orientation.
void byName(ExcelWorkbook& workbook, const OutputOptions& options, Printed& printed) {
  const std::string names = joined(options.chosenNames);
  const Result<int> count = workbook.sheets().count();
  if (!count.ok()) return;
  for (int j = 1; j <= count.value; ++j) {
    Result<std::unique_ptr<ExcelSheet>> sheet = workbook.worksheets().item(j);
    if (!sheet.ok() || !sheet.value) continue;
    const Result<std::string> name = sheet.value->name();
    if (!name.ok()) continue;
    if (names.find(name.value) != std::string::npos) {
      skip("activating a sheet", sheet.value->activate());
      setUpActiveSheet(workbook, options.fitOnePageWide, options.fitOnePage, options.paperCode);
      if (!options.converting) printSheet(workbook, j, printed);
    } else {
      skip("hiding a sheet not chosen", sheet.value->setVisible(false));
    }
  }
}

// Every worksheet is output; none is hidden, and each gets orientation and fit setup.
void allSheets(ExcelWorkbook& workbook, const OutputOptions& options, Printed& printed) {
  const Result<int> count = workbook.sheets().count();
  if (!count.ok()) return;
  for (int j = 1; j <= count.value; ++j) {
    Result<std::unique_ptr<ExcelSheet>> sheet = workbook.worksheets().item(j);
    if (!sheet.ok() || !sheet.value) continue;
    skip("activating a sheet", sheet.value->activate());
    setOrientation(*sheet.value, options.orientationCode);
    setUpActiveSheet(workbook, options.fitOnePageWide, options.fitOnePage, options.paperCode);
    if (!options.converting) printSheet(workbook, j, printed);
  }
}

// chosenPositions[k] stands for sheet k+1. With {true, false, true} and a count of 2, sheet 1 is
// output, sheet 2 hidden and the third entry ignored. Only the fit-wide setup is applied here,
// never fit to one page alone.
void byPosition(ExcelWorkbook& workbook, const OutputOptions& options, Printed& printed) {
  // Positions beyond the workbook's sheets are skipped; when the count cannot be
  // read, every position is tried and those that fail are skipped.
  std::size_t positions = options.chosenPositions.size();
  if (const Result<int> count = workbook.sheets().count(); count.ok())
    positions = std::min(positions, static_cast<std::size_t>(std::max(count.value, 0)));
  for (std::size_t k = 0; k < positions; ++k) {
    const int position = static_cast<int>(k) + 1;
    if (options.chosenPositions[k]) {
      Result<std::unique_ptr<ExcelSheet>> sheet = workbook.worksheets().item(position);
      if (!sheet.ok() || !sheet.value) continue;
      skip("activating a sheet", sheet.value->activate());
      setOrientation(*sheet.value, options.orientationCode);
      if (options.fitOnePageWide) setUpActiveSheet(workbook, true, false, options.paperCode);
      if (!options.converting) printSheet(workbook, position, printed);
    } else {
      Result<std::unique_ptr<ExcelSheet>> sheet = workbook.sheets().item(position);
      if (sheet.ok() && sheet.value)
        skip("hiding a sheet not chosen", sheet.value->setVisible(false));
    }
  }
}

}  // namespace

// Plain substring tests on the whole path: "report.docx" passes Word, a folder named "x.ppt"
// passes PowerPoint, and ".Doc" passes nothing.
DocumentKinds documentKinds(const std::string& path) {
  const auto holds = [&](const char* lower, const char* upper) {
    return path.find(lower) != std::string::npos || path.find(upper) != std::string::npos;
  };
  return {holds(".doc", ".DOC"), holds(".ppt", ".PPT"), holds(".xls", ".XLS")};
}

FailureCause outputWordDocument(WordApplication& word, const std::string& path,
                                const std::string& outputPath, bool converting) {
  Result<std::unique_ptr<WordDocument>> document = word.documents().open(path);
  // The second argument of causeOf is true for a failure to open or start, false for a failed
  // output.
  if (!document.ok() || !document.value) return causeOf(document.call, true);
  const CallResult output =
      converting ? document.value->saveAs(outputPath, kWordPdfFormat) : document.value->printOut();
  // The document is closed whether or not its output succeeded; a failed close leaves the outcome
  // as it is.
  skip("closing a document", document.value->close(false));
  return causeOf(output, false);
}

FailureCause outputPresentation(AutomationFactory& factory, const std::string& path,
                                const std::string& outputPath, bool converting) {
  // A fresh PowerPoint object for each presentation, released when this function returns.
  Result<std::unique_ptr<PowerPointApplication>> powerPoint = factory.createPowerPoint();
  if (!powerPoint.ok() || !powerPoint.value) return causeOf(powerPoint.call, true);
  PresentationOpenArgs args;
  args.withWindow = false;
  Result<std::unique_ptr<PowerPointPresentation>> presentation =
      powerPoint.value->presentations().open(path, args);
  if (!presentation.ok() || !presentation.value) return causeOf(presentation.call, true);
  if (converting)
    return causeOf(presentation.value->saveAs(outputPath, kPowerPointPdfFormat), false);
  PowerPointPrintOptions& printOptions = presentation.value->printOptions();
  // Print options are set only when printing, since converting has returned above.
  skip("print options: copies", printOptions.setNumberOfCopies(2));
  skip("print options: collate", printOptions.setCollate(false));
  skip("print options: hidden slides", printOptions.setPrintHiddenSlides(false));
  skip("print options: fit to page", printOptions.setFitToPage(true));
  skip("print options: frame slides", printOptions.setFrameSlides(true));
  return causeOf(presentation.value->printOut(), false);
}

FailureCause outputWorkbook(ExcelApplication& excel, const std::string& path,
                            const std::string& outputPath, const OutputOptions& options,
                            const std::function<void()>& onOpened) {
  WorkbookOpenArgs openArgs;
  openArgs.corruptLoad = 0;
  Result<std::unique_ptr<ExcelWorkbook>> opened = excel.workbooks().open(path, openArgs);
  if (!opened.ok() || !opened.value) return causeOf(opened.call, true);
  // Called only once the workbook is open, so a failed open reaches no onOpened.
  if (onOpened) onOpened();
  ExcelWorkbook& workbook = *opened.value;
  Printed printed;
  switch (options.sheetMode) {
    case printopts::SheetMode::ByName:
      byName(workbook, options, printed);
      break;
    case printopts::SheetMode::All:
      allSheets(workbook, options, printed);
      break;
    case printopts::SheetMode::ByPosition:
      byPosition(workbook, options, printed);
      break;
  }
  // While printing, a sheet that failed makes the outcome even when others printed; when
  // converting, the walk printed nothing and the export decides instead.
  FailureCause outcome = printed.failure;
  if (options.converting) {
    ExportAsFixedFormatArgs exportArgs;
    exportArgs.type = 0;
    exportArgs.fileName = outputPath;
    exportArgs.quality = 0;
    exportArgs.includeDocProperties = false;
    // By-position exports always keep the print areas; the other modes ignore them only when the
    // area option is All.
    exportArgs.ignorePrintAreas = options.sheetMode != printopts::SheetMode::ByPosition &&
                                  options.area == printopts::ExcelArea::All;
    exportArgs.openAfterPublish = false;
    outcome = causeOf(workbook.exportAsFixedFormat(exportArgs), false);
  } else if (outcome == FailureCause::None && printed.sheets == 0) {
    outcome = FailureCause::NoSheetPrinted;
  }
  // Closed without saving after the outcome is settled, so a failed close cannot change it.
  skip("closing a workbook", workbook.close(false));
  return outcome;
}

}  // namespace edorix::convert
