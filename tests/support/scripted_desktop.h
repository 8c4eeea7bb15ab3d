#pragma once

#include <QStringList>
#include <QUrl>
#include <vector>

#include "platform/ui/desktop.h"

namespace edorix::test {

// Answers the dialogs of a window test without a modal loop and records what
// the handlers showed or opened.
class ScriptedDesktop : public platform::ui::Desktop {
 public:
  // The next file dialog returns `files` (empty: cancelled).
  void setNextFiles(QStringList files) { m_nextFiles = std::move(files); }
  // The next folder chooser returns `folder` (empty: cancelled).
  void setNextFolder(QString folder) { m_nextFolder = std::move(folder); }

  QStringList chooseFiles(QWidget*, const QString& description,
                          const QStringList& patterns) override {
    lastDescription = description;
    lastPatterns = patterns;
    return std::exchange(m_nextFiles, {});
  }
  QString chooseFolder(QWidget*) override { return std::exchange(m_nextFolder, {}); }
  void message(QWidget*, const QString& text, const QString&) override { messages << text; }
  void openUrl(const QUrl& url) override { opened.push_back(url); }

  QString lastDescription;
  QStringList lastPatterns;
  QStringList messages;
  std::vector<QUrl> opened;

 private:
  QStringList m_nextFiles;
  QString m_nextFolder;
};

}  // namespace edorix::test
