#include "platform/ui/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace edorix::platform::ui {

QString applicationTitle() { return QStringLiteral("Edorix"); }

QStringList QtDesktop::chooseFiles(QWidget* owner, const QString& description,
                                   const QStringList& patterns) {
  // Qt reads the patterns from the last parenthesised group of a filter entry.
  const QString filter = description + QStringLiteral(" (") + patterns.join(' ') + QLatin1Char(')');
  return QFileDialog::getOpenFileNames(owner, QString(), QString(), filter);
}

QString QtDesktop::chooseFolder(QWidget* owner) {
  return QFileDialog::getExistingDirectory(owner, QString(), QString(), QFileDialog::ShowDirsOnly);
}

void QtDesktop::message(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Ok, owner);
  box.exec();
}

bool QtDesktop::question(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void QtDesktop::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace edorix::platform::ui
