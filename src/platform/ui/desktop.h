#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The desktop services the handlers use: modal dialogs, message boxes and the shell's
// "open". Behind one small interface so that window tests answer the dialogs directly,
// without a modal loop, and see what would have been opened.
namespace edorix::platform::ui {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Multi-select file-open dialog with one filter entry: its type box shows
  // `description` as it is, and the files shown are those matching `patterns`.
  // Returns the chosen files as full paths in the dialog's order, texts as
  // fileNameText gives them (filenames.h); empty on cancel.
  virtual QStringList chooseFiles(QWidget* owner, const QString& description,
                                  const QStringList& patterns) = 0;
  // Folder chooser with `title` as its title text (none when empty). Returns the
  // chosen folder's path as fileNameText gives it; empty on cancel.
  virtual QString chooseFolder(QWidget* owner, const QString& title) = 0;
  // A modal message box with only an OK button; an empty `title` gives the application's title.
  virtual void message(QWidget* owner, const QString& text, const QString& title = {}) = 0;
  // The same with the warning icon, for an outcome the user must look at; services
  // without icons show it as a plain message.
  virtual void warning(QWidget* owner, const QString& text, const QString& title = {}) {
    message(owner, text, title);
  }
  // A modal question with a question icon and the buttons Yes and No; an empty `title`
  // gives the application's title. True for Yes; No and closing the box answer false.
  virtual bool question(QWidget* owner, const QString& text, const QString& title = {}) = 0;
  // Hands an address, a file or a folder to the desktop's default handler on behalf of
  // the window `owner` (may be null); the outcome is not examined.
  virtual void openUrl(QWidget* owner, const QUrl& url) = 0;
};

// The real services: Qt's file dialog and folder chooser, QMessageBox, xdg-open.
class QtDesktop final : public Desktop {
 public:
  QStringList chooseFiles(QWidget* owner, const QString& description,
                          const QStringList& patterns) override;
  QString chooseFolder(QWidget* owner, const QString& title) override;
  void message(QWidget* owner, const QString& text, const QString& title) override;
  void warning(QWidget* owner, const QString& text, const QString& title) override;
  bool question(QWidget* owner, const QString& text, const QString& title) override;
  void openUrl(QWidget* owner, const QUrl& url) override;
};

// The application's title, shown by message boxes that have none of their own.
QString applicationTitle();

}  // namespace edorix::platform::ui
