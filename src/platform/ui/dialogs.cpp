#include "platform/ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace edorix::platform::ui {

QString applicationTitle() { return QStringLiteral("Edorix"); }

QStringList QtDialogs::chooseFiles(QWidget* owner, const QString& description,
                                   const QStringList& patterns) {
  const QString filter = description + QStringLiteral(" (") + patterns.join(' ') + QLatin1Char(')');
  return QFileDialog::getOpenFileNames(owner, QString(), QString(), filter);
}

QString QtDialogs::chooseFolder(QWidget* owner) {
  return QFileDialog::getExistingDirectory(owner, QString(), QString(),
                                           QFileDialog::ShowDirsOnly);
}

void QtDialogs::message(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? applicationTitle() : title, text,
                  QMessageBox::Ok, owner);
  box.exec();
}

}  // namespace edorix::platform::ui
