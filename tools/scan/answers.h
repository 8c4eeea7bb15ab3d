#pragma once

#include <QObject>
#include <QStringList>
#include <deque>
#include <iosfwd>

#include "platform/ui/desktop.h"
#include "platform/ui/timednotice.h"

// How edorix-scan answers what would wait for a user: choosers and questions from
// the command line, message boxes at once, each printed as it is shown.
namespace edorix::scan {

// Answers the file dialog and the folder chooser from queues filled by the command
// line (one answer per dialog, in order; none left is a cancel), and every question
// with one fixed answer; prints each message box and question as an M line.
class ScanDesktop final : public platform::ui::Desktop {
 public:
  // Prints to `out`; every question is answered `answerYes`.
  ScanDesktop(std::ostream& out, bool answerYes) : m_out(out), m_answerYes(answerYes) {}

  std::deque<QStringList> fileAnswers;  // per file dialog, its chosen files
  std::deque<QString> folderAnswers;    // per folder chooser, its chosen folder

  QStringList chooseFiles(QWidget* owner, const QString& description,
                          const QStringList& patterns) override;
  QString chooseFolder(QWidget* owner, const QString& title) override;
  void message(QWidget* owner, const QString& text, const QString& title) override;
  bool question(QWidget* owner, const QString& text, const QString& title) override;
  void openUrl(QWidget* owner, const QUrl& url) override;

 private:
  std::ostream& m_out;
  bool m_answerYes;
};

// The real timed notice, printed as an M line when it is shown; it then counts down
// and closes by itself, as on a desktop where nobody presses a button.
class ScanTimedNotice final : public platform::ui::TimedNotice {
 public:
  explicit ScanTimedNotice(std::ostream& out) : m_out(out) {}
  platform::ui::NoticeButton show(QWidget* owner,
                                  const platform::ui::TimedNoticeRequest& request) override;
  // True while a notice is shown.
  bool showing() const { return m_showing; }

 private:
  std::ostream& m_out;
  platform::ui::QtTimedNotice m_real;
  bool m_showing = false;
};

// A guard against a modal dialog that does not come through the desktop, which would
// wait for ever without a user: it prints a message box as an M line, notes any other
// dialog on standard error, and closes it at once. The timed notice is left alone.
class StrayDialogGuard final : public QObject {
 public:
  StrayDialogGuard(std::ostream& out, const ScanTimedNotice& notice)
      : m_out(out), m_notice(notice) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::ostream& m_out;
  const ScanTimedNotice& m_notice;
};

}  // namespace edorix::scan
