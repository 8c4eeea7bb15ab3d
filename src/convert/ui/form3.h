#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace edorix::convert::ui {

// The controls of Form3, named as in the window design. The ones nobody sees lie
// under others or beyond the window's edges; the job sets them all the same.
struct Form3Controls {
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

// The progress window "Paginor" of the conversion job: fixed, without minimise and
// maximise boxes, centred on the screen when shown. It holds the stop request that
// its stop button sets and the job examines.
class Form3 : public QWidget {
  Q_OBJECT
 public:
  // `mainWindow` is the window "返回主界面" goes back to; it must outlive this one.
  explicit Form3(QWidget* mainWindow);

  const Form3Controls& controls() const { return m_ui; }
  bool stopRequested() const { return m_stopRequested; }
  // The job withdraws the request at its start and when the user declines to stop.
  void withdrawStopRequest() { m_stopRequested = false; }
  // Shows the window, not modal, centred on the screen, in front.
  void showCentred();

  // Sets the stop request; nothing else.
  void Command2_Click();
  // Hides this window and shows the main window.
  void Command3_Click();

 signals:
  // "查看结果" was clicked.
  void viewResultsClicked();

 private:
  Form3Controls m_ui{};
  QWidget* m_mainWindow;
  bool m_stopRequested = false;
};

}  // namespace edorix::convert::ui
