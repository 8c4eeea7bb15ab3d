/*
 * Builds and drives the progress window of the conversion job. The constructor lays out every
 * control in twips, converted by px, and stacks them so that List1 hides Label2, List4 and, when
 * widened, the count column List3. The job then works the window only through its small setters:
 * beginJob sizes List1 for the mode, clearResults and resetProgress empty it, and setProgress
 * moves PBar1 and Label1 for each document while result, count and output lines are appended. The
 * stop button only sets m_stopRequested, which the job reads through stopRequested() and withdraws
 * itself.
 */
#include "convert/ui/form3.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace edorix::convert::ui {

using platform::ui::makeControl;
using platform::ui::px;

namespace {

// List1 starts at 120, so converting ends it at 7575, beside List3 (7560 to 9375), while printing
// ends it at 9375, List3's right edge.
constexpr int kListWidthConverting = 7455;  // twips; the count column beside it
constexpr int kListWidthPrinting = 9255;    // covers the count column

}  // namespace

Form3::Form3(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_mainWindow(mainWindow) {
  // No parent: minimising the main window, as the job does, must leave this
  // window in view; the main window deletes it.
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Paginor"));
  // PBar2 (left edge 9600) and Label3 (top 6300) start beyond these 9405 by 6135 twips, so they
  // are never in view.
  setFixedSize(px(9405), px(6135));

  m_ui.Frame1 = makeControl<QGroupBox>(this, {"Frame1", nullptr, 120, 120, 9135, 735});
  m_ui.PBar1 = makeControl<QProgressBar>(m_ui.Frame1, {"PBar1", nullptr, 120, 240, 8895, 375});
  // Label1 takes PBar1's exact rectangle; lowering it lets the bar draw over the progress text.
  m_ui.Label1 = makeControl<QLabel>(m_ui.Frame1, {"Label1", nullptr, 120, 240, 8895, 375});
  m_ui.Label1->lower();
  m_ui.Label2 = makeControl<QLabel>(this, {"Label2", nullptr, 120, 960, 7455, 255});
  m_ui.List4 = makeControl<QListWidget>(this, {"List4", nullptr, 840, 960, 6735, 4170});
  m_ui.List1 = makeControl<QListWidget>(this, {"List1", nullptr, 120, 960, 7455, 4170});
  m_ui.List3 = makeControl<QListWidget>(this, {"List3", nullptr, 7560, 960, 1815, 4170});
  // List1 is raised last: it covers Label2 and List4 and, widened for printing, the
  // count column.
  m_ui.List1->raise();
  m_ui.Command2 = makeControl<QPushButton>(
      this, {"Command2", "停止【停止打印/转换进程】", 120, 5400, 3135, 615});
  m_ui.Command3 = makeControl<QPushButton>(this, {"Command3", "返回主界面", 3240, 5400, 2895, 615});
  m_ui.Command4 = makeControl<QPushButton>(this, {"Command4", "查看结果", 6120, 5400, 3255, 615});
  m_ui.PBar2 = makeControl<QProgressBar>(this, {"PBar2", nullptr, 9600, 960, 1800, 375});
  m_ui.Label3 = makeControl<QLabel>(
      this, {"Label3", "转换pdf时候，请勿关闭pdffactory，勿最小化", 120, 6300, 9135, 375});
  m_ui.Label3->setStyleSheet(QStringLiteral("color: red"));

  // Long result lines scroll sideways over 3000 pixels.
  m_ui.List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  platform::ui::setHorizontalExtent(m_ui.List1, 3000);

  connect(m_ui.Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
  connect(m_ui.Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
  connect(m_ui.Command4, &QPushButton::clicked, this, &Form3::viewResultsClicked);
  // The lambda turns the clicked item into its row, the number openCountedPdf takes.
  connect(m_ui.List3, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { emit countDoubleClicked(m_ui.List3->row(item)); });
}

void Form3::beginJob(bool converting) {
  // Only the count column is emptied here; the result lines stay until clearResults runs.
  m_ui.List3->clear();
  m_ui.List1->resize(px(converting ? kListWidthConverting : kListWidthPrinting),
                     m_ui.List1->height());
}

void Form3::clearResults(bool straightToPrinter) {
  m_ui.List1->clear();
  // A stop clicked before this job began is dropped here, so it cannot end the new job at its
  // first document.
  withdrawStopRequest();
  m_ui.Label2->setVisible(!straightToPrinter);
  m_ui.Label3->setVisible(!straightToPrinter);
}

void Form3::resetProgress() {
  m_ui.PBar1->setValue(0);
  m_ui.PBar2->setValue(0);
  m_ui.Label2->setText(QStringLiteral("当前PDF文件转换进度"));
}

// The maximum is the count and setProgress sets position + 1, so the bar fills at the last
// document: with 7 documents, position 6 shows 7 of 7.
void Form3::setDocumentCount(std::size_t count) { m_ui.PBar1->setMaximum(static_cast<int>(count)); }

void Form3::setProgress(std::size_t position, std::size_t count) {
  // "正在打印第3文件/共7个文件": the same in both languages.
  m_ui.Label1->setText(QStringLiteral("正在打印第%1文件/共%2个文件").arg(position + 1).arg(count));
  m_ui.PBar1->setValue(static_cast<int>(position + 1));
  // The per-document bar restarts at 0 for each new document.
  m_ui.PBar2->setValue(0);
}

int Form3::addResultLine(const QString& text, bool keepInView) {
  m_ui.List1->addItem(text);
  // The new line is always the last one, so its row is count - 1.
  const int row = m_ui.List1->count() - 1;
  if (keepInView) m_ui.List1->setCurrentRow(row);
  return row;
}

void Form3::correctResultLine(int row, const QString& text) {
  // A row with no item, for instance after List1 was cleared, changes nothing.
  if (QListWidgetItem* item = m_ui.List1->item(row)) item->setText(text);
}

void Form3::addCount(const QString& text) { m_ui.List3->addItem(text); }

void Form3::addOutput(const QString& path) { m_ui.List4->addItem(path); }

void Form3::setResultViewingEnabled(bool enabled) { m_ui.Command4->setEnabled(enabled); }

void Form3::showCentred() {
  platform::ui::centreOnScreen(this, m_mainWindow);
  show();
  raise();
  activateWindow();
}

void Form3::Command2_Click() { m_stopRequested = true; }

void Form3::Command3_Click() {
  hide();
  // showNormal brings the main window back from the minimised state the job puts it in.
  m_mainWindow->showNormal();
  m_mainWindow->raise();
  m_mainWindow->activateWindow();
}

}  // namespace edorix::convert::ui
