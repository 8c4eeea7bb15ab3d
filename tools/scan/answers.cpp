#include "answers.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <iostream>
#include <utility>

#include "output.h"

namespace edorix::scan {

using platform::ui::applicationTitle;

QStringList ScanDesktop::chooseFiles(QWidget*, const QString&, const QStringList&) {
  if (fileAnswers.empty()) return {};
  QStringList files = std::move(fileAnswers.front());
  fileAnswers.pop_front();
  return files;
}

QString ScanDesktop::chooseFolder(QWidget*, const QString&) {
  if (folderAnswers.empty()) return {};
  QString folder = std::move(folderAnswers.front());
  folderAnswers.pop_front();
  return folder;
}

void ScanDesktop::message(QWidget*, const QString& text, const QString& title) {
  printMessageLine(m_out, title.isEmpty() ? applicationTitle() : title, text);
}

bool ScanDesktop::question(QWidget*, const QString& text, const QString& title) {
  printMessageLine(m_out, title.isEmpty() ? applicationTitle() : title, text);
  return m_answerYes;
}

void ScanDesktop::openUrl(QWidget*, const QUrl&) {}

platform::ui::NoticeButton ScanTimedNotice::show(QWidget* owner,
                                                 const platform::ui::TimedNoticeRequest& request) {
  printMessageLine(m_out, request.caption, request.text);
  m_showing = true;
  const platform::ui::NoticeButton answer = m_real.show(owner, request);
  m_showing = false;
  return answer;
}

bool StrayDialogGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show) return false;
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog || dialog->windowModality() == Qt::NonModal) return false;
  auto* box = qobject_cast<QMessageBox*>(dialog);
  if (box && m_notice.showing()) return false;
  if (box)
    printMessageLine(m_out, box->windowTitle(), box->text());
  else
    std::cerr << "edorix-scan: closed the dialog \"" << field(dialog->windowTitle())
              << "\", which nobody could answer\n";
  // Closed once its own event loop runs, so that the call that shows it returns.
  QMetaObject::invokeMethod(
      dialog,
      [guarded = QPointer<QDialog>(dialog)] {
        if (guarded) guarded->done(QDialog::Rejected);
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace edorix::scan
