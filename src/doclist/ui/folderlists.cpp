#include "doclist/ui/folderlists.h"

#include <QDir>

namespace edorix::doclist::ui {

FolderListBox::FolderListBox(QWidget* parent) : QListWidget(parent) {}

void FolderListBox::setPath(const QString& folder) {
  if (folder == m_path) return;
  m_path = folder;
  clear();
  addItems(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name));
  emit changed();
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

void FileListBox::setPath(const QString& folder) {
  m_path = folder;
  clear();
  addItems(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

}  // namespace edorix::doclist::ui
