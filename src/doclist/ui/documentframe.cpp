#include "doclist/ui/documentframe.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>

#include "doclist/ui/folderlists.h"
#include "platform/ui/controls.h"
#include "platform/ui/filenames.h"

namespace edorix::doclist::ui {
namespace {

using platform::ui::makeControl;

bool carriesLocalFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

}  // namespace

DocumentListBox::DocumentListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DocumentListBox::setHorizontalExtent(int pixels) {
  platform::ui::setHorizontalExtent(this, pixels);
}

void DocumentListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (carriesLocalFiles(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// The base class refuses file lists while they move over the items, so the drop
// would never arrive: accept them here as on entry.
void DocumentListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (carriesLocalFiles(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DocumentListBox::dropEvent(QDropEvent* event) {
  QStringList paths;
  if (event->mimeData()->hasUrls())
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) paths << platform::ui::localFileText(url);
  event->acceptProposedAction();
  emit filesDropped(paths);
}

DocumentFrame::DocumentFrame(QWidget* parent) : QFrame(parent) {
  platform::ui::setUpControl(this, {"h", nullptr, 120, 0, 4815, 5895});
  setFrameShape(QFrame::StyledPanel);

  m_ui.addfile = makeControl<QPushButton>(this, {"addfile", "添加文件", 120, 240, 975, 495});
  m_ui.addfolder = makeControl<QPushButton>(this, {"addfolder", "添加目录", 1080, 240, 975, 495});
  m_ui.clear = makeControl<QPushButton>(this, {"clear", "清空", 2040, 240, 975, 495});

  m_ui.List2 = makeControl<DocumentListBox>(this, {"List2", nullptr, 120, 720, 4575, 2370});

  m_ui.List8 = makeControl<QListWidget>(this, {"List8", nullptr, 120, 3120, 4575, 2190});
  m_ui.List8->setSelectionMode(QAbstractItemView::SingleSelection);

  m_ui.pbv1 = makeControl<QProgressBar>(this, {"pbv1", nullptr, 120, 5520, 4575, 255});
  m_ui.pbv1->setRange(0, 100);
  m_ui.pbv1->setValue(0);
  m_ui.pbv1->setTextVisible(false);

  // The hint lies over the middle of the list. Mouse and drag events pass through
  // it, so a drop onto the hint lands on the list below.
  QLabel* text7 = m_ui.Text7 =
      makeControl<QLabel>(this, {"Text7", "文件或文件夹可以拖动至此", 1440, 1200, 1455, 855});
  text7->setAlignment(Qt::AlignCenter);
  text7->setWordWrap(true);
  QFont hintFont = text7->font();
  hintFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei")});
  hintFont.setPointSizeF(9.75);
  text7->setFont(hintFont);
  QPalette hintPalette = text7->palette();
  hintPalette.setColor(QPalette::WindowText, QColor(0xb4, 0xb4, 0xb4));  // active window border
  text7->setPalette(hintPalette);
  text7->setAttribute(Qt::WA_TransparentForMouseEvents);
  text7->raise();
}

HiddenDocumentControls buildHiddenDocumentControls(QWidget* panel) {
  HiddenDocumentControls ui{};
  ui.Command8 = makeControl<QPushButton>(panel, {"Command8", "上移", 120, 960, 975, 375});
  ui.Command9 = makeControl<QPushButton>(panel, {"Command9", "下移", 1080, 960, 975, 375});
  ui.Command11 = makeControl<QPushButton>(panel, {"Command11", "目录拖动", 2040, 960, 975, 375});
  ui.Text6 = makeControl<QLineEdit>(panel, {"Text6", nullptr, 120, 3480, 2000, 285});
  ui.Text1 = makeControl<QLineEdit>(panel, {"Text1", nullptr, 120, 3840, 2000, 285});

  ui.Frame6 = makeControl<QGroupBox>(panel, {"Frame6", "格式选择", 5400, 120, 2400, 1215});
  ui.efile = makeControl<QCheckBox>(ui.Frame6, {"efile", "Excel", 120, 240, 2000, 285});
  ui.wfile = makeControl<QCheckBox>(ui.Frame6, {"wfile", "Word", 120, 540, 2000, 285});
  ui.pfile = makeControl<QCheckBox>(ui.Frame6, {"pfile", "PPT", 120, 840, 2000, 285});
  for (QCheckBox* box : {ui.efile, ui.wfile, ui.pfile}) {
    box->setTristate(true);
    box->setCheckState(Qt::Unchecked);
  }

  ui.Dir1 = makeControl<FolderListBox>(panel, {"Dir1", nullptr, 5400, 1440, 2400, 1200});
  ui.File1 = makeControl<FileListBox>(panel, {"File1", nullptr, 5400, 2760, 2400, 1200});
  return ui;
}

}  // namespace edorix::doclist::ui
