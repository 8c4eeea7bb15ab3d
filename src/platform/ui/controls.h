#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAbstractItemView;
class QButtonGroup;

// Controls are built from tables. A row gives the control's name from the window
// description, kept as its objectName so that tests and edorix-scan find it by
// name, its design caption and its place in twips. Each panel hands back the typed
// pointers of the controls it built, as Qt's generated Ui classes do, and handlers
// work through those pointers rather than looking controls up by name.
namespace edorix::platform::ui {

// One row of a control table.
struct ControlRow {
  const char* name;     // the objectName
  const char* caption;  // UTF-8; null for a control that has none
  int left;             // place and size in twips, relative to the parent
  int top;
  int width;
  int height;
};

// Names `widget` after `row`, gives it the caption (the text of a button, label or
// text box, the title of a group box) and places it. A caption on a kind of
// control that shows none is a fault of the table: it aborts when the window is
// built, so the first test that builds the window finds it.
void setUpControl(QWidget* widget, const ControlRow& row);

// Creates a `T` inside `parent` as `row` describes it.
template <class T>
T* makeControl(QWidget* parent, const ControlRow& row) {
  auto* widget = new T(parent);
  setUpControl(widget, row);
  return widget;
}

// Makes `buttons` the one option group of their frame `frame` (which owns the
// group): selecting one unselects the others. The selected button of such a group
// cannot be unselected, not even from code; only selecting another one moves the
// selection.
QButtonGroup* makeOptionGroup(QWidget* frame, std::initializer_list<QAbstractButton*> buttons);

// Makes `handler` the Click handler of the option button `button`: it runs when the
// button becomes selected, whether by the user or from code, and when the user
// clicks the button while it is already selected; once per click either way. The
// connections end with `context`.
void onOptionClick(QAbstractButton* button, QObject* context, std::function<void()> handler);

// Moves the top-level `window` so that its frame is centred on the available area
// of the screen `mainWindow` is on (the primary screen when null). A window not yet
// shown has no frame yet: the main window's frame, where it has one, stands in for
// it, as window frames of one application are alike.
void centreOnScreen(QWidget* window, const QWidget* mainWindow);

// Long entries of `list` can be scrolled sideways over at least `pixels`.
void setHorizontalExtent(QAbstractItemView* list, int pixels);

// The busy pointer for the whole screen while it lives: a search, an office
// reading a workbook.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace edorix::platform::ui
