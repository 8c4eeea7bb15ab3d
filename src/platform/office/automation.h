#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/office/result.h"

// The office automation objects the conversion engine and the document list drive:
// "excel.application", "Word.Application" and "PowerPoint.Application" with exactly
// the members they use. Every member can fail; a failure is a value the caller may
// skip (the callers work on in continue-on-error mode), and no exception leaves
// this layer. Objects handed out by a member keep their office alive; after the
// application quits, or once its office is gone, their calls fail at once. An office
// that has gone (crashed, killed, or ended for missing a call's deadline) is replaced
// by a fresh one at the application's next Open.
namespace edorix::platform::office {

// ---------------------------------------------------------------- Excel

// `PageSetup` of a sheet (also reached as ActiveSheet.PageSetup).
class ExcelPageSetup {
 public:
  virtual ~ExcelPageSetup() = default;
  // `Orientation`: 1 portrait, 2 landscape; any other value fails with InvalidArgument.
  virtual CallResult setOrientation(int orientation) = 0;
  // `Zoom` false: the page is scaled by FitToPagesWide/FitToPagesTall (1 × 1 unless set).
  // `Zoom` true is not a value the caller uses and fails with InvalidArgument.
  virtual CallResult setZoom(bool zoom) = 0;
  // `FitToPagesWide`: at most `pages` pages across; 0 stands for false (no limit).
  virtual CallResult setFitToPagesWide(int pages) = 0;
  // `FitToPagesTall`: at most `pages` pages down; 0 stands for false (no limit), true is 1.
  virtual CallResult setFitToPagesTall(int pages) = 0;
  // `papersize`: a paper code (8 A3, 9 A4, 10 A4Small, 11 A5, 270 A0, 271 A1, 272 A2);
  // another code fails with InvalidArgument and leaves the paper as it was.
  virtual CallResult setPaperSize(int paperCode) = 0;
};

// An item of `Sheets` or `Worksheets`.
class ExcelSheet {
 public:
  virtual ~ExcelSheet() = default;
  // `Name`.
  virtual Result<std::string> name() = 0;
  // `Activate`: the sheet becomes the workbook's active sheet.
  virtual CallResult activate() = 0;
  // `Visible`: false hides the sheet, so that it is left out of the PDF.
  virtual CallResult setVisible(bool visible) = 0;
  // `PrintOut` with no arguments: this sheet on the default printer; NoPrinter without one.
  virtual CallResult printOut() = 0;
  // `PageSetup` of this sheet; never null, its calls fail when the sheet is gone.
  virtual std::unique_ptr<ExcelPageSetup> pageSetup() = 0;
};

// `Sheets` of a workbook (every sheet: worksheets, chart, dialog and macro sheets) or its
// `Worksheets` (the worksheets alone), each in workbook order.
class ExcelSheets {
 public:
  virtual ~ExcelSheets() = default;
  // `Count`.
  virtual Result<int> count() = 0;
  // Item at `position`, counted from 1; InvalidArgument outside 1..Count.
  virtual Result<std::unique_ptr<ExcelSheet>> item(int position) = 0;
};

// Named arguments of `ExportAsFixedFormat`.
struct ExportAsFixedFormatArgs {
  int type = 0;  // 0: PDF, the only type taken
  std::string fileName;
  int quality = 0;  // no equivalent in the office: the office's standard quality is used
  bool includeDocProperties = false;  // no equivalent: the office's PDF always carries them
  bool ignorePrintAreas = false;
  bool openAfterPublish = false;  // true is not taken (nothing is opened for the user)
};

class ExcelWorkbook {
 public:
  virtual ~ExcelWorkbook() = default;
  // `ReadOnly`: true when the workbook opened read-only: its file may not be written by
  // this user (root: it has no write permission bit), another running office has it
  // open (its lock file lies beside it), or the office could only load it read-only.
  virtual Result<bool> readOnly() = 0;
  // `Sheets`.
  virtual ExcelSheets& sheets() = 0;
  // `Worksheets`.
  virtual ExcelSheets& worksheets() = 0;
  // `ActiveSheet` of the workbook (the reach to ActiveSheet.PageSetup).
  virtual Result<std::unique_ptr<ExcelSheet>> activeSheet() = 0;
  // `ExportAsFixedFormat`: when it succeeds, a PDF of the visible sheets is at fileName.
  virtual CallResult exportAsFixedFormat(const ExportAsFixedFormatArgs& args) = 0;
  // `Close`: false saves nothing (true is refused: documents are never written).
  virtual CallResult close(bool saveChanges) = 0;
};

// Named arguments of `Workbooks.Open` that the callers pass.
struct WorkbookOpenArgs {
  std::optional<int> corruptLoad;   // 0 (normal load) is the only value taken
  std::optional<bool> updateLinks;  // links are never updated, whatever is passed
};

class ExcelWorkbooks {
 public:
  virtual ~ExcelWorkbooks() = default;
  // `Open`: the workbook at `path` (a local file path), or OpenFailed (an empty file
  // included) / Unavailable.
  virtual Result<std::unique_ptr<ExcelWorkbook>> open(const std::string& path,
                                                      const WorkbookOpenArgs& args = {}) = 0;
};

class ExcelApplication {
 public:
  virtual ~ExcelApplication() = default;
  // `Visible`. True before the first Open starts a visible office whose windows stay
  // with the user (this object neither closes nor quits it); it fails once a hidden
  // office has started. False keeps every window away.
  virtual CallResult setVisible(bool visible) = 0;
  // `Workbooks`.
  virtual ExcelWorkbooks& workbooks() = 0;
  // `Quit`: closes the workbooks without saving; the hidden office ends once no other
  // application object or document holds it (after the idle time its factory may keep it
  // for). Later calls fail with OfficeGone.
  virtual CallResult quit() = 0;
};

// ---------------------------------------------------------------- Word

class WordDocument {
 public:
  virtual ~WordDocument() = default;
  // `SaveAs` with a format: 17 (PDF) is the only one taken; the PDF exists when it succeeds.
  virtual CallResult saveAs(const std::string& path, int format) = 0;
  // `PrintOut` with no arguments: the document on the default printer; NoPrinter without one.
  virtual CallResult printOut() = 0;
  // `Close`: false saves nothing (true is refused: documents are never written).
  virtual CallResult close(bool saveChanges) = 0;
};

class WordDocuments {
 public:
  virtual ~WordDocuments() = default;
  // `Open`: the document at `path`, or OpenFailed (an empty file included) / Unavailable.
  virtual Result<std::unique_ptr<WordDocument>> open(const std::string& path) = 0;
};

class WordApplication {
 public:
  virtual ~WordApplication() = default;
  // `Visible`: only false is taken; true fails with InvalidArgument.
  virtual CallResult setVisible(bool visible) = 0;
  // `Documents`.
  virtual WordDocuments& documents() = 0;
  // `Quit`: closes the documents without saving; the hidden office ends once no other
  // application object or document holds it (after the idle time its factory may keep it
  // for). Later calls fail with OfficeGone.
  virtual CallResult quit() = 0;
};

// ---------------------------------------------------------------- PowerPoint

// `PrintOptions` of a presentation; the values apply to its next PrintOut.
class PowerPointPrintOptions {
 public:
  virtual ~PowerPointPrintOptions() = default;
  // `NumberOfCopies`, at least 1.
  virtual CallResult setNumberOfCopies(int copies) = 0;
  // `Collate`.
  virtual CallResult setCollate(bool collate) = 0;
  // `PrintHiddenSlides`.
  virtual CallResult setPrintHiddenSlides(bool print) = 0;
  // `FitToPage`: slides scaled to the printable page.
  virtual CallResult setFitToPage(bool fit) = 0;
  // `FrameSlides`: a thin black frame along the edges of every printed slide; a PDF saved
  // with SaveAs never has one.
  virtual CallResult setFrameSlides(bool frame) = 0;
};

class PowerPointPresentation {
 public:
  virtual ~PowerPointPresentation() = default;
  // `SaveAs` with a format: 32 (PDF) is the only one taken; the PDF exists when it succeeds.
  virtual CallResult saveAs(const std::string& path, int format) = 0;
  // `PrintOptions`.
  virtual PowerPointPrintOptions& printOptions() = 0;
  // `PrintOut` with no arguments, on the default printer with the PrintOptions; NoPrinter
  // without one.
  virtual CallResult printOut() = 0;
};

// Arguments of `Presentations.Open` after the path; omitted ones keep their defaults.
struct PresentationOpenArgs {
  std::optional<bool> readOnly;
  std::optional<bool> untitled;
  bool withWindow = true;  // false: no window (the only form this backend gives)
};

class PowerPointPresentations {
 public:
  virtual ~PowerPointPresentations() = default;
  // `Open`: the presentation at `path`, or OpenFailed (an empty file included) /
  // Unavailable.
  virtual Result<std::unique_ptr<PowerPointPresentation>> open(
      const std::string& path, const PresentationOpenArgs& args = {}) = 0;
};

// Never told to quit: the hidden office it shares with the other application objects
// ends once none of them and none of their documents holds it (after the idle time its
// factory may keep it for), and with Edorix at the latest. A presentation whose object
// is gone is closed in the office.
class PowerPointApplication {
 public:
  virtual ~PowerPointApplication() = default;
  // `Presentations`.
  virtual PowerPointPresentations& presentations() = 0;
};

// ---------------------------------------------------------------- creation

enum class AutomationKind { Excel, Word, PowerPoint };

// The kind named by a programmatic identifier ("excel.application", "Word.Application",
// "PowerPoint.Application"), letter case ignored; nullopt for any other text.
std::optional<AutomationKind> automationKind(std::string_view progId);

// Creates automation objects by programmatic identifier; the seam that tests replace
// with a recording fake. A factory outlives the objects it created.
class AutomationFactory {
 public:
  virtual ~AutomationFactory() = default;
  // The object `progId` names; Unavailable when it names another kind or no office exists.
  virtual Result<std::unique_ptr<ExcelApplication>> createExcel(
      std::string_view progId = "excel.application") = 0;
  virtual Result<std::unique_ptr<WordApplication>> createWord(
      std::string_view progId = "Word.Application") = 0;
  virtual Result<std::unique_ptr<PowerPointApplication>> createPowerPoint(
      std::string_view progId = "PowerPoint.Application") = 0;
  // Ends a hidden office that is only kept running while idle (none in use is touched), so
  // that the next Open starts a fresh office that reads the system's settings, such as the
  // default printer, anew.
  virtual void releaseIdleOffice() {}
};

}  // namespace edorix::platform::office
