#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/office/automation.h"

// A recording fake of the office automation layer for the tests of its callers. Every
// member call is appended to calls() as one line, e.g.
//   create excel.application
//   Workbooks.Open /d/book.xlsx CorruptLoad=0
//   Worksheets(2).Name
//   ActiveSheet.PageSetup.FitToPagesTall=1
//   ExportAsFixedFormat Type=0 FileName=/o/book.pdf Quality=0 IncludeDocProperties=false
//       IgnorePrintAreas=true OpenAfterPublish=false          (one line)
//   Close false
// A call whose line starts with a text given to failOn() fails as told (and is still
// recorded).
// Documents not added by the test fail to open. A PDF output is a real PDF: one page
// per visible sheet for a workbook, the document's page count otherwise.
namespace edorix::test {

class FakeOffice : public edorix::platform::office::AutomationFactory {
 public:
  struct Workbook {
    std::vector<std::string> sheets;
    bool readOnly = false;
  };

  FakeOffice();
  ~FakeOffice() override;

  void addWorkbook(const std::string& path, Workbook workbook);
  // Marks sheets of the workbook at `path` as chart, dialog or macro sheets: they stay in
  // `Sheets` and are left out of `Worksheets`.
  void markOtherSheets(const std::string& path, std::set<std::string> names);
  // A Word document or a presentation of `pages` pages.
  void addDocument(const std::string& path, int pages = 1);
  void failOn(
      const std::string& linePrefix,
      edorix::platform::office::CallStatus status = edorix::platform::office::CallStatus::Failed,
      int systemError = 0);
  // Runs `action` with the line of every call as it is recorded (before it answers),
  // e.g. to click a button while a document is open.
  void whenCalled(std::function<void(const std::string&)> action);

  // Another factory on this office: what it is asked is recorded here and answered from the
  // documents added here (for a caller that makes a factory of its own for each worker).
  std::unique_ptr<edorix::platform::office::AutomationFactory> handle() const;

  // Every call so far, in order.
  const std::vector<std::string>& calls() const;
  // The calls whose line starts with `prefix`.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

  edorix::platform::office::Result<std::unique_ptr<edorix::platform::office::ExcelApplication>>
  createExcel(std::string_view progId) override;
  edorix::platform::office::Result<std::unique_ptr<edorix::platform::office::WordApplication>>
  createWord(std::string_view progId) override;
  edorix::platform::office::Result<std::unique_ptr<edorix::platform::office::PowerPointApplication>>
  createPowerPoint(std::string_view progId) override;
  // Recorded as the line "releaseIdleOffice".
  void releaseIdleOffice() override;

  struct State;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace edorix::test
