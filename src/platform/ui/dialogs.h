#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The modal dialogs the handlers show. Behind one small interface so that window
// tests answer them directly, without a modal loop.
namespace edorix::platform::ui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Multi-select file-open dialog: one filter entry `description` with `patterns`.
  // Returns the chosen files as full paths in the dialog's order; empty on cancel.
  virtual QStringList chooseFiles(QWidget* owner, const QString& description,
                                  const QStringList& patterns) = 0;
  // Folder chooser. Returns the chosen folder's path; empty on cancel.
  virtual QString chooseFolder(QWidget* owner) = 0;
  // A message box with only an OK button; `title` empty gives the application's title.
  virtual void message(QWidget* owner, const QString& text, const QString& title = {}) = 0;
};

// The real dialogs of the desktop (Qt's file dialog, folder chooser and message box).
class QtDialogs final : public Dialogs {
 public:
  QStringList chooseFiles(QWidget* owner, const QString& description,
                          const QStringList& patterns) override;
  QString chooseFolder(QWidget* owner) override;
  void message(QWidget* owner, const QString& text, const QString& title) override;
};

// The application's title, shown by message boxes that have none of their own.
QString applicationTitle();

}  // namespace edorix::platform::ui
