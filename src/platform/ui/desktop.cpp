#include "platform/ui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/ui/filenames.h"

namespace edorix::platform::ui {

QString applicationTitle() { return QStringLiteral("Edorix"); }

QStringList QtDesktop::chooseFiles(QWidget* owner, const QString& description,
                                   const QStringList& patterns) {
  // Qt reads the patterns from the last parenthesised group of a filter entry. The
  // type box shows the filter's text alone: it may name the patterns itself, and
  // they are not to be shown twice.
  const QString filter = description + QStringLiteral(" (") + patterns.join(' ') + QLatin1Char(')');
  // URLs carry names that are not UTF-8 byte for byte where the dialog keeps them;
  // where it does not, the name is looked up by what the dialog showed.
  QStringList files;
  for (const QUrl& url : QFileDialog::getOpenFileUrls(owner, QString(), QUrl(), filter, nullptr,
                                                      QFileDialog::HideNameFilterDetails))
    files << existingShownPath(localFileText(url));
  return files;
}

QString QtDesktop::chooseFolder(QWidget* owner, const QString& title) {
  return existingShownPath(localFileText(
      QFileDialog::getExistingDirectoryUrl(owner, title, QUrl(), QFileDialog::ShowDirsOnly)));
}

void QtDesktop::message(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Ok, owner);
  box.exec();
}

void QtDesktop::warning(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Warning, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Ok, owner);
  box.exec();
}

bool QtDesktop::question(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtDesktop::openUrl(QWidget*, const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace edorix::platform::ui
