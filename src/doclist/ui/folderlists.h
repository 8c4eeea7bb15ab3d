#pragma once

#include <QListWidget>

// The hidden folder and file lists that the conversion engine uses to list what
// an output folder holds.
namespace edorix::doclist::ui {

// `Dir1`: shows one folder (its sub-folders as items); its path is the state.
class FolderListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderListBox(QWidget* parent = nullptr);
  QString path() const { return m_path; }
  // Shows `folder`; announces the change when it differs from the folder shown.
  void setPath(const QString& folder);

 signals:
  void changed();  // Dir1 Change

 private:
  QString m_path;
};

// `File1`: the files directly in one folder, in name order.
class FileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit FileListBox(QWidget* parent = nullptr);
  QString path() const { return m_path; }
  // Lists the files of `folder`; a folder that cannot be read lists nothing.
  void setPath(const QString& folder);

 private:
  QString m_path;
};

}  // namespace edorix::doclist::ui
