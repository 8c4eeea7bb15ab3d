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
#include <QStyledItemDelegate>
#include <algorithm>

#include "doclist/ui/folderlists.h"
#include "platform/ui/filenames.h"
#include "platform/ui/twips.h"

namespace edorix::doclist::ui {
namespace {

using platform::ui::placeTwips;

template <class T, class... Args>
T* make(QWidget* parent, const char* name, Args&&... args) {
  auto* widget = new T(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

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

namespace {

// Makes every row at least as wide as the list's horizontal extent, so the list
// scrolls sideways over that width.
class ExtentDelegate : public QStyledItemDelegate {
 public:
  ExtentDelegate(int extent, QObject* parent) : QStyledItemDelegate(parent), m_extent(extent) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(std::max(size.width(), m_extent));
    return size;
  }

 private:
  int m_extent;
};

}  // namespace

void DocumentListBox::setHorizontalExtent(int pixels) {
  QAbstractItemDelegate* old = itemDelegate();
  setItemDelegate(new ExtentDelegate(pixels, this));
  if (old && old->parent() == this) delete old;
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
  setObjectName(QStringLiteral("h"));
  setFrameShape(QFrame::StyledPanel);

  placeTwips(make<QPushButton>(this, "addfile", QStringLiteral("添加文件")), 120, 240, 975, 495);
  placeTwips(make<QPushButton>(this, "addfolder", QStringLiteral("添加目录")), 1080, 240, 975, 495);
  placeTwips(make<QPushButton>(this, "clear", QStringLiteral("清空")), 2040, 240, 975, 495);

  auto* list2 = make<DocumentListBox>(this, "List2");
  placeTwips(list2, 120, 720, 4575, 2370);

  auto* list8 = make<QListWidget>(this, "List8");
  list8->setSelectionMode(QAbstractItemView::SingleSelection);
  placeTwips(list8, 120, 3120, 4575, 2190);

  auto* pbv1 = make<QProgressBar>(this, "pbv1");
  pbv1->setRange(0, 100);
  pbv1->setValue(0);
  pbv1->setTextVisible(false);
  placeTwips(pbv1, 120, 5520, 4575, 255);

  // The hint lies over the middle of the list. Mouse and drag events pass through
  // it, so a drop onto the hint lands on the list below.
  auto* text7 = make<QLabel>(this, "Text7", QStringLiteral("文件或文件夹可以拖动至此"));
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
  placeTwips(text7, 1440, 1200, 1455, 855);
  text7->raise();
}

void buildHiddenDocumentControls(QWidget* panel) {
  placeTwips(make<QPushButton>(panel, "Command8", QStringLiteral("上移")), 120, 960, 975, 375);
  placeTwips(make<QPushButton>(panel, "Command9", QStringLiteral("下移")), 1080, 960, 975, 375);
  placeTwips(make<QPushButton>(panel, "Command11", QStringLiteral("目录拖动")), 2040, 960, 975,
             375);
  placeTwips(make<QLineEdit>(panel, "Text6"), 120, 3480, 2000, 285);
  placeTwips(make<QLineEdit>(panel, "Text1"), 120, 3840, 2000, 285);

  auto* frame6 = make<QGroupBox>(panel, "Frame6", QStringLiteral("格式选择"));
  placeTwips(frame6, 5400, 120, 2400, 1215);
  int top = 240;
  for (auto [name, caption] : {std::pair{"efile", "Excel"}, {"wfile", "Word"}, {"pfile", "PPT"}}) {
    auto* box = make<QCheckBox>(frame6, name, QString::fromLatin1(caption));
    box->setTristate(true);
    box->setCheckState(Qt::Unchecked);
    placeTwips(box, 120, top, 2000, 285);
    top += 300;
  }

  placeTwips(make<FolderListBox>(panel, "Dir1"), 5400, 1440, 2400, 1200);
  placeTwips(make<FileListBox>(panel, "File1"), 5400, 2760, 2400, 1200);
}

}  // namespace edorix::doclist::ui
