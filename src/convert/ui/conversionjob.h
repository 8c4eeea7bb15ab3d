#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "convert/documentoutput.h"
#include "convert/outputpaths.h"
#include "platform/filelock.h"
#include "printopts/ui/optionpanel.h"

class QListWidget;
class QListWidgetItem;
class QString;

namespace edorix::platform {
class MergeRunner;
class Printers;
}  // namespace edorix::platform
namespace edorix::platform::office {
class AutomationFactory;
class ExcelApplication;
class WordApplication;
}  // namespace edorix::platform::office
namespace edorix::platform::ui {
class Desktop;
class LanguageSource;
}  // namespace edorix::platform::ui
namespace edorix::printopts::ui {
class ChosenPdfFolder;
class Form5;
}  // namespace edorix::printopts::ui

namespace edorix::convert::ui {

class Form3;

// What the job works on besides the main window's controls. Everything must
// outlive the job.
struct JobServices {
  platform::ui::Desktop& desktop;
  platform::office::AutomationFactory& automation;
  platform::Printers& printers;
  platform::MergeRunner& merge;
  const platform::ui::LanguageSource& language;
  const printopts::ui::ChosenPdfFolder& pdfFolder;
  const printopts::ui::Form5& form5;
  std::string paginorFolder;    // ~/paginor: merged files, and the autosave folder inside
  std::stop_token programEnds;  // requested when the main window closes
};

// The conversion job behind "开始打印/转换": it checks the options, prints or converts
// every selected document of the list one after the other through the office,
// reports each in Form3 with its page count, merges the PDFs when asked, and ends
// with a message. It runs on the interface thread; pending events run at the start
// of every document, where a stop request from Form3 is answered with a question,
// and the closing of the main window ends the job at once.
class ConversionJob : public QObject {
  Q_OBJECT
 public:
  // `options` are the never-shown panel's controls, `List2` the document list and
  // `mainWindow` the window the job minimises; `form3` reports the job.
  ConversionJob(const printopts::ui::OptionPanelControls& options, QListWidget* List2,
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
  // Start steps after the pruning; false when a check ended the job.
  bool checkOptions();
  void walk(const std::vector<std::string>& documents);
  // One document's outputs, lines, count and output path; true when every output succeeded.
  bool outputDocument(const std::string& path, std::size_t position, std::size_t count);
  // Why the chosen printer cannot print now; None when it can.
  FailureCause printerProblem() const;
  void makeCurrentEntry(const std::string& path);
  // Merges the gathered PDFs and copies the result to Form5's name; false (with a line in
  // the result list saying why) when there was nothing to merge or a step failed.
  bool merge();
  void endOffices();
  QListWidgetItem* addResultLine(const QString& text, bool keepInView);
  void message(const char* chinese, const char* english);
  OutputMode outputMode() const;
  OutputOptions readOutputOptions() const;

  printopts::ui::OptionPanelControls m_options;
  QListWidget* m_List2;
  QWidget* m_mainWindow;
  Form3& m_form3;
  JobServices m_services;
  std::string m_autosaveFolder;  // where a merge gathers its PDFs
  // Held by a merging job from its start to its end, so that no other Edorix empties or
  // merges the autosave folder meanwhile.
  std::optional<platform::FileLock> m_autosaveLock;

  bool m_running = false;
  bool m_converting = true;
  OutputOptions m_outputOptions;
  std::string m_printer;  // the chosen printer, when printing
  std::unique_ptr<platform::office::ExcelApplication> m_excel;
  platform::office::CallResult m_excelStart;  // why there is no m_excel
  platform::office::CallResult m_wordStart;   // why there is no m_word
  std::unique_ptr<platform::office::WordApplication> m_word;
  std::vector<std::int64_t> m_counts;
  std::vector<std::string>
      m_outputs;  // the PDFs the last job wrote, in document order; "" for none
};

}  // namespace edorix::convert::ui
