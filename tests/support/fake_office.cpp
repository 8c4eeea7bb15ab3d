/*
 * Fakes the Excel, Word and PowerPoint automation objects with a call log. Every fake object holds
 * the same State pointer and routes each member call through State::record, which logs a line,
 * runs the test's callback and may answer with a failure set by failOn. Opening a workbook copies
 * its registered sheets into a WorkbookState of its own. That state is shared by the workbook, its
 * two sheet collections and their sheets, so that activate and setVisible change what activeSheet
 * and the PDF export see later. Documents and presentations carry only a page count. handle()
 * gives another factory on the same State, so calls from several factories land in one log.
 */
#include "support/fake_office.h"

#include <functional>

#include "support/pdf_fixture.h"

namespace edorix::test {

using namespace edorix::platform::office;

// Kept behind a shared pointer so that every fake object and every handle() factory records into
// it and reads the same registered files.
struct FakeOffice::State {
  std::map<std::string, Workbook> workbooks;
  std::map<std::string, std::set<std::string>> otherSheets;
  std::map<std::string, int> documents;
  struct Failure {
    std::string prefix;
    CallStatus status;
    int systemError;
  };
  std::vector<Failure> failures;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onCall;

  // Records the call; its result fails when a failOn() prefix matches.
  CallResult record(const std::string& line) {
    // The line is logged, and the callback runs, before any failure is chosen, so a failed call
    // still appears in calls() and still triggers the callback.
    calls.push_back(line);
    if (onCall) onCall(line);
    // Failures are tried in the order failOn added them, and the first matching prefix decides the
    // status; an empty prefix matches every line.
    for (const Failure& failure : failures) {
      if (line.rfind(failure.prefix, 0) == 0)
        return CallResult::failure(failure.status, "fake: " + line, failure.systemError);
    }
    return CallResult::success();
  }
};

namespace {

using StatePtr = std::shared_ptr<FakeOffice::State>;
const char* text(bool value) { return value ? "true" : "false"; }

// State of one opened workbook. `active` and the entries of `visible` refer to sheet positions
// counted from 1, and `visible` holds one flag per sheet.
struct WorkbookState {
  FakeOffice::Workbook data;
  std::set<std::string> otherSheets;
  std::vector<bool> visible;
  int active = 1;
  bool closed = false;
};
using WorkbookPtr = std::shared_ptr<WorkbookState>;

class FakePageSetup : public ExcelPageSetup {
 public:
  FakePageSetup(StatePtr state, std::string owner)
      : m_state(std::move(state)), m_owner(std::move(owner)) {}
  CallResult setOrientation(int v) override { return set("Orientation", std::to_string(v)); }
  CallResult setZoom(bool v) override { return set("Zoom", text(v)); }
  CallResult setFitToPagesWide(int v) override { return set("FitToPagesWide", std::to_string(v)); }
  CallResult setFitToPagesTall(int v) override { return set("FitToPagesTall", std::to_string(v)); }
  CallResult setPaperSize(int v) override { return set("papersize", std::to_string(v)); }

 private:
  CallResult set(const char* member, const std::string& value) {
    // The owner names the sheet, e.g. "ActiveSheet.PageSetup.FitToPagesTall=1".
    return m_state->record(m_owner + ".PageSetup." + member + "=" + value);
  }
  StatePtr m_state;
  std::string m_owner;
};

// m_position is the sheet's position in the whole workbook, not its index in the collection it
// came from. With sheets {Chart1, Data} and Chart1 marked as other, Worksheets(1) gets position 2
// and is named Data.
class FakeSheet : public ExcelSheet {
 public:
  FakeSheet(StatePtr state, WorkbookPtr book, std::string owner, int position)
      : m_state(std::move(state)),
        m_book(std::move(book)),
        m_owner(std::move(owner)),
        m_position(position) {}
  Result<std::string> name() override {
    // The value is filled only when the recorded call succeeds.
    Result<std::string> out{m_state->record(m_owner + ".Name")};
    if (out.ok()) out.value = m_book->data.sheets[m_position - 1];
    return out;
  }
  CallResult activate() override {
    CallResult result = m_state->record(m_owner + ".Activate");
    // A later activeSheet() picks up this position.
    if (result.ok()) m_book->active = m_position;
    return result;
  }
  CallResult setVisible(bool visible) override {
    CallResult result = m_state->record(m_owner + ".Visible=" + text(visible));
    // The PDF export reads these flags, so hiding a sheet drops its page.
    if (result.ok()) m_book->visible[m_position - 1] = visible;
    return result;
  }
  CallResult printOut() override { return m_state->record(m_owner + ".PrintOut"); }
  std::unique_ptr<ExcelPageSetup> pageSetup() override {
    return std::make_unique<FakePageSetup>(m_state, m_owner);
  }

 private:
  StatePtr m_state;
  WorkbookPtr m_book;
  std::string m_owner;
  int m_position;
};

class FakeSheets : public ExcelSheets {
 public:
  // `name` is "Sheets" or "Worksheets" and starts each logged line; `worksheetsOnly` leaves out
  // the sheets marked by markOtherSheets.
  FakeSheets(StatePtr state, WorkbookPtr book, std::string name, bool worksheetsOnly)
      : m_state(std::move(state)),
        m_book(std::move(book)),
        m_name(std::move(name)),
        m_worksheetsOnly(worksheetsOnly) {}
  Result<int> count() override {
    Result<int> out{m_state->record(m_name + ".Count")};
    // Recomputed from the workbook on each call.
    if (out.ok()) out.value = static_cast<int>(members().size());
    return out;
  }
  Result<std::unique_ptr<ExcelSheet>> item(int position) override {
    const std::string owner = m_name + "(" + std::to_string(position) + ")";
    // The call is recorded before its range is checked, so a bad position still appears in the
    // log. A failure set by failOn takes precedence over the range failure.
    Result<std::unique_ptr<ExcelSheet>> out{m_state->record(owner)};
    const auto positions = members();
    // Positions run from 1 to the collection's size; 0 or one past the end fails with
    // InvalidArgument.
    if (out.ok() && (position < 1 || position > static_cast<int>(positions.size()))) {
      out.call = CallResult::failure(CallStatus::InvalidArgument, "fake: no sheet " + owner);
    }
    if (out.ok())
      out.value = std::make_unique<FakeSheet>(m_state, m_book, owner, positions[position - 1]);
    return out;
  }

 private:
  // The workbook positions (from 1) of the sheets in this collection.
  std::vector<int> members() const {
    std::vector<int> positions;
    const auto& data = m_book->data;
    for (std::size_t i = 0; i < data.sheets.size(); ++i) {
      // Matching is by sheet name against the names copied when the workbook was opened.
      if (!m_worksheetsOnly || !m_book->otherSheets.count(data.sheets[i]))
        positions.push_back(static_cast<int>(i) + 1);
    }
    return positions;
  }

  StatePtr m_state;
  WorkbookPtr m_book;
  std::string m_name;
  bool m_worksheetsOnly;
};

class FakeWorkbook : public ExcelWorkbook {
 public:
  // Both collections share the same book, so a sheet reached through either one changes the same
  // flags.
  FakeWorkbook(StatePtr state, WorkbookPtr book)
      : m_state(state),
        m_book(book),
        m_sheets(state, book, "Sheets", false),
        m_worksheets(state, book, "Worksheets", true) {}
  Result<bool> readOnly() override {
    Result<bool> out{m_state->record("ReadOnly")};
    out.value = m_book->data.readOnly;
    return out;
  }
  ExcelSheets& sheets() override { return m_sheets; }
  ExcelSheets& worksheets() override { return m_worksheets; }
  // The position is fixed when this object is made, so a later activate() does not move a sheet
  // object already returned.
  Result<std::unique_ptr<ExcelSheet>> activeSheet() override {
    Result<std::unique_ptr<ExcelSheet>> out{m_state->record("ActiveSheet")};
    if (out.ok())
      out.value = std::make_unique<FakeSheet>(m_state, m_book, "ActiveSheet", m_book->active);
    return out;
  }
  CallResult exportAsFixedFormat(const ExportAsFixedFormatArgs& a) override {
    // Every argument goes into the one line, so a test can check the exact export settings.
    CallResult result =
        m_state->record("ExportAsFixedFormat Type=" + std::to_string(a.type) +
                        " FileName=" + a.fileName + " Quality=" + std::to_string(a.quality) +
                        " IncludeDocProperties=" + text(a.includeDocProperties) +
                        " IgnorePrintAreas=" + text(a.ignorePrintAreas) +
                        " OpenAfterPublish=" + text(a.openAfterPublish));
    // One page per visible sheet. For example, three sheets with the second hidden give a two-page
    // PDF; nothing is written when the call fails.
    if (result.ok()) {
      std::vector<PdfPage> pages;
      for (bool visible : m_book->visible) {
        if (visible) pages.push_back({595, 842});
      }
      writePdf(a.fileName, pages);
    }
    return result;
  }
  CallResult close(bool save) override {
    return m_state->record(std::string("Close ") + text(save));
  }

 private:
  StatePtr m_state;
  WorkbookPtr m_book;
  FakeSheets m_sheets;
  FakeSheets m_worksheets;
};

class FakeWorkbooks : public ExcelWorkbooks {
 public:
  explicit FakeWorkbooks(StatePtr state) : m_state(std::move(state)) {}
  // Optional arguments are logged only when set, e.g. "Workbooks.Open /d/book.xlsx CorruptLoad=0".
  Result<std::unique_ptr<ExcelWorkbook>> open(const std::string& path,
                                              const WorkbookOpenArgs& args) override {
    std::string line = "Workbooks.Open " + path;
    if (args.corruptLoad) line += " CorruptLoad=" + std::to_string(*args.corruptLoad);
    if (args.updateLinks) line += std::string(" updatelinks=") + text(*args.updateLinks);
    Result<std::unique_ptr<ExcelWorkbook>> out{m_state->record(line)};
    const auto found = m_state->workbooks.find(path);
    // A path never given to addWorkbook fails with OpenFailed, unless a failOn failure already
    // applies.
    if (out.ok() && found == m_state->workbooks.end()) {
      out.call = CallResult::failure(CallStatus::OpenFailed, "fake: cannot open " + path);
    }
    if (out.ok()) {
      // A fresh state on every open: two opens of the same path share neither visibility nor the
      // active sheet. Every sheet starts visible.
      auto book = std::make_shared<WorkbookState>();
      book->data = found->second;
      // operator[] gives an empty set when nothing was marked for this path.
      book->otherSheets = m_state->otherSheets[path];
      book->visible.assign(book->data.sheets.size(), true);
      out.value = std::make_unique<FakeWorkbook>(m_state, book);
    }
    return out;
  }

 private:
  StatePtr m_state;
};

class FakeExcel : public ExcelApplication {
 public:
  explicit FakeExcel(StatePtr state) : m_state(state), m_workbooks(state) {}
  CallResult setVisible(bool v) override {
    return m_state->record(std::string("Excel.Visible=") + text(v));
  }
  ExcelWorkbooks& workbooks() override { return m_workbooks; }
  CallResult quit() override { return m_state->record("Excel.Quit"); }

 private:
  StatePtr m_state;
  FakeWorkbooks m_workbooks;
};

// Word documents and presentations: SaveAs writes a PDF of the document's pages.
class FakeDocument : public WordDocument,
                     public PowerPointPresentation,
                     public PowerPointPrintOptions {
 public:
  // `pages` comes from addDocument and sets the size of the PDF that saveAs writes.
  FakeDocument(StatePtr state, int pages) : m_state(std::move(state)), m_pages(pages) {}
  CallResult saveAs(const std::string& path, int format) override {
    CallResult result = m_state->record("SaveAs " + path + " " + std::to_string(format));
    // The format is only logged; a PDF is written whatever it is, and only when the call succeeds.
    if (result.ok()) writePdf(path, std::vector<PdfPage>(m_pages, PdfPage{595, 842}));
    return result;
  }
  CallResult printOut() override { return m_state->record("PrintOut"); }
  CallResult close(bool save) override {
    return m_state->record(std::string("Close ") + text(save));
  }
  // The document is its own print options, so option setters are logged as
  // "PrintOptions.<member>=<value>".
  PowerPointPrintOptions& printOptions() override { return *this; }
  CallResult setNumberOfCopies(int v) override {
    return option("NumberOfCopies", std::to_string(v));
  }
  CallResult setCollate(bool v) override { return option("Collate", text(v)); }
  CallResult setPrintHiddenSlides(bool v) override { return option("PrintHiddenSlides", text(v)); }
  CallResult setFitToPage(bool v) override { return option("FitToPage", text(v)); }
  CallResult setFrameSlides(bool v) override { return option("FrameSlides", text(v)); }

 private:
  CallResult option(const char* member, const std::string& value) {
    return m_state->record(std::string("PrintOptions.") + member + "=" + value);
  }
  StatePtr m_state;
  int m_pages;
};

// Opens a document for Word and PowerPoint alike. The line is recorded first; a path not given to
// addDocument then fails with OpenFailed.
template <typename Interface>
Result<std::unique_ptr<Interface>> openDocument(const StatePtr& state, const std::string& line,
                                                const std::string& path) {
  Result<std::unique_ptr<Interface>> out{state->record(line)};
  const auto found = state->documents.find(path);
  if (out.ok() && found == state->documents.end()) {
    out.call = CallResult::failure(CallStatus::OpenFailed, "fake: cannot open " + path);
  }
  if (out.ok()) out.value = std::make_unique<FakeDocument>(state, found->second);
  return out;
}

// The application is also its own Documents collection, so documents() returns itself.
class FakeWord : public WordApplication, public WordDocuments {
 public:
  explicit FakeWord(StatePtr state) : m_state(std::move(state)) {}
  CallResult setVisible(bool v) override {
    return m_state->record(std::string("Word.Visible=") + text(v));
  }
  WordDocuments& documents() override { return *this; }
  CallResult quit() override { return m_state->record("Word.Quit"); }
  Result<std::unique_ptr<WordDocument>> open(const std::string& path) override {
    return openDocument<WordDocument>(m_state, "Documents.Open " + path, path);
  }

 private:
  StatePtr m_state;
};

// Like FakeWord, it serves as its own Presentations collection.
class FakePowerPoint : public PowerPointApplication, public PowerPointPresentations {
 public:
  explicit FakePowerPoint(StatePtr state) : m_state(std::move(state)) {}
  PowerPointPresentations& presentations() override { return *this; }
  Result<std::unique_ptr<PowerPointPresentation>> open(const std::string& path,
                                                       const PresentationOpenArgs& args) override {
    return openDocument<PowerPointPresentation>(
        m_state, "Presentations.Open " + path + " WithWindow=" + text(args.withWindow), path);
  }

 private:
  StatePtr m_state;
};

// Records "create <progId>", then fails with Unavailable when automationKind does not give the
// kind this factory method serves.
template <typename Interface, typename Fake>
Result<std::unique_ptr<Interface>> create(const StatePtr& state, std::string_view progId,
                                          AutomationKind kind) {
  Result<std::unique_ptr<Interface>> out{state->record("create " + std::string(progId))};
  if (out.ok() && automationKind(progId) != kind) {
    out.call = CallResult::failure(CallStatus::Unavailable, "fake: unknown " + std::string(progId));
  }
  if (out.ok()) out.value = std::make_unique<Fake>(state);
  return out;
}

}  // namespace

FakeOffice::FakeOffice() : m_state(std::make_shared<State>()) {}
FakeOffice::~FakeOffice() = default;

// Replaces an earlier workbook at the same path; workbooks already open keep their copy.
void FakeOffice::addWorkbook(const std::string& path, Workbook workbook) {
  m_state->workbooks[path] = std::move(workbook);
}
void FakeOffice::markOtherSheets(const std::string& path, std::set<std::string> names) {
  m_state->otherSheets[path] = std::move(names);
}
void FakeOffice::addDocument(const std::string& path, int pages) {
  m_state->documents[path] = pages;
}
// Added after any earlier failure, so an earlier overlapping prefix still wins.
void FakeOffice::failOn(const std::string& linePrefix, CallStatus status, int systemError) {
  m_state->failures.push_back({linePrefix, status, systemError});
}
// Replaces any earlier action; only one runs.
void FakeOffice::whenCalled(std::function<void(const std::string&)> action) {
  m_state->onCall = std::move(action);
}
void FakeOffice::releaseIdleOffice() {
  // Releasing reports nothing, so a failure set for it has nowhere to go.
  static_cast<void>(m_state->record("releaseIdleOffice"));
}
std::unique_ptr<AutomationFactory> FakeOffice::handle() const {
  // The new factory's own fresh State is replaced, so it records into and reads from this one.
  auto handle = std::make_unique<FakeOffice>();
  handle->m_state = m_state;
  return handle;
}
// A reference into the shared state, so it keeps growing as later calls are made.
const std::vector<std::string>& FakeOffice::calls() const { return m_state->calls; }

std::vector<std::string> FakeOffice::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : m_state->calls) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

Result<std::unique_ptr<ExcelApplication>> FakeOffice::createExcel(std::string_view progId) {
  return create<ExcelApplication, FakeExcel>(m_state, progId, AutomationKind::Excel);
}
Result<std::unique_ptr<WordApplication>> FakeOffice::createWord(std::string_view progId) {
  return create<WordApplication, FakeWord>(m_state, progId, AutomationKind::Word);
}
Result<std::unique_ptr<PowerPointApplication>> FakeOffice::createPowerPoint(
    std::string_view progId) {
  return create<PowerPointApplication, FakePowerPoint>(m_state, progId, AutomationKind::PowerPoint);
}

}  // namespace edorix::test
