#pragma once

#include <QWidget>
#include <cstddef>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace edorix::convert::ui {

// The progress window "Paginor" of the conversion job: fixed, without minimise and
// maximise boxes, centred on the screen when shown. It holds the stop request that
// its stop button sets and the job examines.
class Form3 : public QWidget {
  Q_OBJECT
 public:
  // `mainWindow` is the window "返回主界面" goes back to; it must outlive this one.
  explicit Form3(QWidget* mainWindow);

  bool stopRequested() const { return m_stopRequested; }
  // The job withdraws the request at its start and when the user declines to stop.
  void withdrawStopRequest() { m_stopRequested = false; }
  // Shows the window, not modal, centred on the screen, in front.
  void showCentred();

  // A job begins: the count column is emptied and the result list made as wide as the
  // mode needs (printing covers the count column).
  void beginJob(bool converting);
  // The job passed its checks: the result lines go, the stop request is withdrawn, and
  // the captions beside the bar are hidden for printing straight to the printer.
  void clearResults(bool straightToPrinter);
  // Both bars at 0 and the bar's caption set, before the first document.
  void resetProgress();
  // The walk over `count` documents begins.
  void setDocumentCount(std::size_t count);
  // Document `position` (from 0) of `count` is being output.
  void setProgress(std::size_t position, std::size_t count);
  // Adds a result line, made the current line when `keepInView`; returns its row.
  int addResultLine(const QString& text, bool keepInView);
  // Replaces the text of result line `row`.
  void correctResultLine(int row, const QString& text);
  // Adds an entry to the count column (a count, or the total line).
  void addCount(const QString& text);
  // Adds an output path to the list of every job's outputs.
  void addOutput(const QString& path);
  // Enables "查看结果" (converting) or disables it (printing).
  void setResultViewingEnabled(bool enabled);

  // Sets the stop request; nothing else.
  void Command2_Click();
  // Hides this window and shows the main window.
  void Command3_Click();

 signals:
  // "查看结果" was clicked.
  void viewResultsClicked();
  // Entry `row` of the count column was double-clicked.
  void countDoubleClicked(int row);

 private:
  // The controls; the object names are the names the tests and edorix-scan use. The
  // ones nobody sees lie under others or beyond the window's edges; the job sets them
  // all the same.
  struct Controls {
    QGroupBox* Frame1;
    QProgressBar* PBar1;    // over the documents: maximum n, value i + 1
    QLabel* Label1;         // the progress text, under PBar1
    QLabel* Label2;         // a caption below Frame1's lower edge
    QListWidget* List4;     // the output paths of every job since start, under List1
    QListWidget* List1;     // the result lines; the job sets its width
    QListWidget* List3;     // the page counts and their total
    QPushButton* Command2;  // "停止【停止打印/转换进程】"
    QPushButton* Command3;  // "返回主界面"
    QPushButton* Command4;  // "查看结果"
    QProgressBar* PBar2;    // per document, beyond the right edge
    QLabel* Label3;         // the red warning, beyond the lower edge
  };
  Controls m_ui{};
  QWidget* m_mainWindow;
  bool m_stopRequested = false;
};

}  // namespace edorix::convert::ui
