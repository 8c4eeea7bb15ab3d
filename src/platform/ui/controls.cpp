/*
 * Builds controls from table rows and adds a few widget helpers. Each row names, captions and
 * places one widget. Option buttons get a group and a once-per-click handler, and windows are
 * centred using a frame estimate. A replacement delegate widens list rows.
 */
#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>

#include "platform/ui/twips.h"

namespace edorix::platform::ui {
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

void setHorizontalExtent(QAbstractItemView* list, int pixels) {
  QAbstractItemDelegate* old = list->itemDelegate();
  // The new delegate is installed before the old one is deleted, so the view never holds a deleted
  // delegate. Only a delegate the list owns is deleted.
  list->setItemDelegate(new ExtentDelegate(pixels, list));
  if (old && old->parent() == list) delete old;
}

void setUpControl(QWidget* widget, const ControlRow& row) {
  widget->setObjectName(QString::fromLatin1(row.name));
  if (row.caption) {
    const QString caption = QString::fromUtf8(row.caption);
    // The casts are tried in turn. A widget of any other kind that has a caption stops the program
    // through qFatal.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      group->setTitle(caption);
    else if (auto* text = qobject_cast<QLineEdit*>(widget))
      text->setText(caption);
    else
      qFatal("control %s cannot show a caption", row.name);
  }
  placeTwips(widget, row.left, row.top, row.width, row.height);
}

QButtonGroup* makeOptionGroup(QWidget* frame, std::initializer_list<QAbstractButton*> buttons) {
  auto* group = new QButtonGroup(frame);
  group->setExclusive(true);
  for (QAbstractButton* button : buttons) group->addButton(button);
  return group;
}

void onOptionClick(QAbstractButton* button, QObject* context, std::function<void()> handler) {
  // A click emits pressed, then toggled when it changes the selection, then
  // clicked: the handler runs on toggled, or on clicked when nothing toggled.
  auto toggledSincePress = std::make_shared<bool>(false);
  QObject::connect(button, &QAbstractButton::pressed, context,
                   [toggledSincePress] { *toggledSincePress = false; });
  QObject::connect(button, &QAbstractButton::toggled, context,
                   [toggledSincePress, handler](bool checked) {
                     // Unselecting fires toggled(false), which never runs the handler.
                     if (!checked) return;
                     *toggledSincePress = true;
                     handler();
                   });
  QObject::connect(button, &QAbstractButton::clicked, context, [toggledSincePress, handler] {
    // Clicking an unselected option clears the flag on pressed, and toggled runs the handler and
    // sets the flag, so here it is skipped. Clicking the option that is already selected toggles
    // nothing, so the handler runs here instead.
    if (*toggledSincePress) return;
    *toggledSincePress = true;
    handler();
  });
}

void centreOnScreen(QWidget* window, const QWidget* mainWindow) {
  const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QSize frame = window->frameGeometry().size();
  // A frame the same size as the widget means it has no frame yet, so the main window's border
  // sizes are added.
  if (frame == window->size() && mainWindow && mainWindow != window)
    frame += mainWindow->frameGeometry().size() - mainWindow->size();
  const QRect area = screen->availableGeometry();
  // Subtracting half the frame from the area's centre puts the frame's middle at the centre of the
  // screen.
  window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

}  // namespace edorix::platform::ui
