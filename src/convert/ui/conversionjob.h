#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/autosave.h"
#include "convert/jobengine.h"
#include "platform/filelock.h"
#include "printopts/joboptions.h"

class QListWidget;
class QString;
class QWidget;

namespace edorix::platform::ui {
class Desktop;
class LanguageSource;
}  // namespace edorix::platform::ui

namespace edorix::convert::ui {

class Form3;

// What the job works on besides the window. Everything must outlive the job.
struct JobServices {
  platform::ui::Desktop& desktop;
  platform::office::AutomationFactory& automation;
  platform::Printers& printers;
  platform::MergeRunner& merge;
  const platform::ui::LanguageSource& language;
  std::string paginorFolder;    // ~/paginor: merged files, and the autosave folder inside
  std::stop_token programEnds;  // requested when the main window closes
};

// The conversion job behind "开始打印/转换", in the window: it checks the options and
// the list, then lets the job engine print or convert every selected document through
// the office, and shows the engine's progress in Form3: result lines, page counts, output
// paths, and a message at the end. It runs on the interface thread; pending events run
// at the start of every document, where a stop request from Form3 is answered with a
// question, and the closing of the main window ends the job at once.
class ConversionJob : public QObject, private JobProgress {
  Q_OBJECT
 public:
  // `readOptions` gives the job's options as the print panel holds them now, `List2` is
  // the document list and `mainWindow` the window the job minimises; `form3` reports
  // the job.
  ConversionJob(std::function<printopts::JobOptions()> readOptions, QListWidget* List2,
                QWidget* mainWindow, Form3& form3, JobServices services);
  ~ConversionJob() override;

  // The whole job. Ignored while a job runs (its pauses let clicks through).
  void Command2_Click();
  // "查看结果" of the main window (`owner`) or of Form3.
  void viewResults(QWidget* owner);
  // Double-click on entry `row` of Form3's count column: the PDF of that document
  // of the last job; the total line and a document without a PDF open nothing.
  void openCountedPdf(int row);

 signals:
  // The walk reached the document at `position` (from 0); the pending events run
  // right after, before the stop request is examined.
  void documentReached(int position);

 private:
  // The checks and preparations before the walk; false when a check ended the job.
  bool prepare(const printopts::JobOptions& options);
  // False, after telling the user why, when a merge cannot have the autosave folder.
  bool refuseMerge(const AutosaveClaim& claim);
  void showEnd(const JobSummary& summary, bool converting);
  // The window a message belongs to: Form3 while it is shown, else the main window.
  QWidget* messageOwner() const;
  void message(const char* chinese, const char* english);

  // JobProgress: what the engine reports, shown in Form3.
  void walkBegins(std::size_t count) override;
  Next documentStarts(std::size_t position, std::size_t count) override;
  std::size_t addResultLine(const std::string& text, bool keepInView) override;
  void correctLine(std::size_t line, const std::string& text) override;
  void workbookReached(const std::string& path) override;
  void addCount(std::int64_t pages) override;
  void addOutput(const std::string& path, bool written) override;

  std::function<printopts::JobOptions()> m_readOptions;
  QListWidget* m_List2;
  QWidget* m_mainWindow;
  Form3& m_form3;
  JobServices m_services;

  bool m_running = false;
  // Held by a merging job from its start to its end, so that no other Edorix empties or
  // merges the autosave folder meanwhile.
  std::optional<platform::FileLock> m_autosaveLock;
  // The merged files' folders as the merging job's claim opened them, held with the lock:
  // the job writes, lists and deletes in these, whatever stands at their paths meanwhile.
  AutosaveFolders m_autosaveFolders;
  std::vector<std::string>
      m_written;  // the PDFs the last job wrote, in document order; "" for none
};

}  // namespace edorix::convert::ui
