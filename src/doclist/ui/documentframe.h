#pragma once

#include <QFrame>
#include <QListWidget>

// The visible frame `h` of the main window: the three buttons, the document list
// `List2` with its hint, the results list `List8` and the progress bar `pbv1`;
// and the document-list controls of the never-shown panel.
namespace edorix::doclist::ui {

// `List2`: single selection; accepts drops of local files and folders and hands
// their paths on in the order of the drag source; scrolls sideways at least as
// far as its horizontal extent.
class DocumentListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit DocumentListBox(QWidget* parent = nullptr);
  // Long paths can be scrolled sideways over at least `pixels`.
  void setHorizontalExtent(int pixels);

 signals:
  // The local paths of one drop, in the order the drag source lists them, as
  // fileNameText gives them (platform/ui/filenames.h).
  void filesDropped(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// Frame `h` with its children, placed as the window description gives them.
class DocumentFrame : public QFrame {
  Q_OBJECT
 public:
  explicit DocumentFrame(QWidget* parent);
};

// Creates the document-list controls that nobody sees inside `panel`: `Command8`,
// `Command9`, `Command11`, `Text6`, `Text1`, `Frame6` with `efile`/`wfile`/`pfile`,
// `Dir1` and `File1`.
void buildHiddenDocumentControls(QWidget* panel);

}  // namespace edorix::doclist::ui
