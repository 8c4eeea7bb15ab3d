#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>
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
  // The next question is answered Yes (true) or No; unscripted questions get Yes.
  void setNextAnswer(bool yes) { m_nextAnswer = yes; }

  QStringList chooseFiles(QWidget*, const QString& description,
                          const QStringList& patterns) override {
    lastDescription = description;
    lastPatterns = patterns;
    return std::exchange(m_nextFiles, {});
  }
  QString chooseFolder(QWidget*, const QString& title) override {
    folderTitles << title;
    if (whenFolderChooserOpens) whenFolderChooserOpens();
    return std::exchange(m_nextFolder, {});
  }
  void message(QWidget* owner, const QString& text, const QString&) override {
    messages << text;
    messageOwners.push_back(owner);
    if (whenMessageShows) whenMessageShows(text);
  }
  // Recorded among the messages too, where it stands in their order.
  void warning(QWidget* owner, const QString& text, const QString& title) override {
    warnings << text;
    message(owner, text, title);
  }
  bool question(QWidget*, const QString& text, const QString& title) override {
    questions << text;
    questionTitles << title;
    return std::exchange(m_nextAnswer, true);
  }
  void openUrl(QWidget* owner, const QUrl& url) override {
    opened.push_back(url);
    openedOwners.push_back(owner);
  }

  QString lastDescription;
  QStringList lastPatterns;
  QStringList folderTitles;                      // the title of every folder chooser, in order
  std::function<void()> whenFolderChooserOpens;  // runs as a folder chooser opens
  QStringList messages;
  QStringList warnings;                                  // the messages shown with the warning icon
  std::vector<QWidget*> messageOwners;                   // the owner of each message
  std::function<void(const QString&)> whenMessageShows;  // runs as a message shows
  QStringList questions;
  QStringList questionTitles;  // as passed: empty for the application's title
  std::vector<QUrl> opened;
  std::vector<QWidget*> openedOwners;  // the window each address was opened for

 private:
  QStringList m_nextFiles;
  QString m_nextFolder;
  bool m_nextAnswer = true;
};

}  // namespace edorix::test
