#pragma once

#include <QFrame>
#include <QListWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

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

// The controls of frame `h`; their object names are the names the tests and
// edorix-scan use.
struct DocumentFrameControls {
  QPushButton* addfile;
  QPushButton* addfolder;
  QPushButton* clear;
  DocumentListBox* List2;
  QListWidget* List8;
  QProgressBar* pbv1;
  QLabel* Text7;  // the hint over List2
};

// Frame `h` with its children, placed as the window design gives them.
class DocumentFrame : public QFrame {
  Q_OBJECT
 public:
  explicit DocumentFrame(QWidget* parent);
  // The frame's controls, built with it and owned by it.
  const DocumentFrameControls& controls() const { return m_ui; }

 private:
  DocumentFrameControls m_ui;
};

class FolderListBox;
class FileListBox;

// The document-list controls of the never-shown panel; their object names are the
// names the tests and edorix-scan use.
struct HiddenDocumentControls {
  QPushButton* Command8;
  QPushButton* Command9;
  QPushButton* Command11;
  QLineEdit* Text6;  // the selection-count message
  QLineEdit* Text1;  // the statistics of the last folder search
  QGroupBox* Frame6;
  QCheckBox* efile;
  QCheckBox* wfile;
  QCheckBox* pfile;
  FolderListBox* Dir1;
  FileListBox* File1;
};

// Creates the document-list controls that nobody sees inside `panel`.
HiddenDocumentControls buildHiddenDocumentControls(QWidget* panel);

}  // namespace edorix::doclist::ui
