#pragma once

#include <QString>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

class QObject;
class QWidget;

// User actions played on the real windows, each through the handlers a user's action
// would run.
namespace edorix::scan {

enum class ActionKind {
  Click,     // click:NAME             a button or a menu entry
  DblClick,  // dblclick:NAME=INDEX    an entry of a list
  Check,     // check:NAME[=INDEX]     a check box, or an entry of a check-box list
  Uncheck,   // uncheck:NAME[=INDEX]
  Select,    // select:NAME[=INDEX]    an option button; an entry of a list or combo box; a tab
  Text,      // text:NAME=VALUE        a text box or a combo box with free text
  Wait,      // wait:MS                events and timers run meanwhile
  StopAt,    // stop-at:N              Form3's stop button, once the job reaches document N
};

// One action of the command line.
struct Action {
  ActionKind kind = ActionKind::Click;
  QString name;              // the control, as findControl takes it
  std::optional<int> index;  // the entry or tab of NAME=INDEX
  QString value;             // the text of text:NAME=VALUE
  int number = 0;            // the time of wait:MS, the document of stop-at:N
  std::string spelling;      // as written on the command line, for messages
};

// An action read from the command line, or why it could not be read.
struct ParsedAction {
  std::optional<Action> action;
  std::string error;
};

// Reads one ACTION argument; an unknown kind, a missing or surplus "=INDEX", an index
// or time that is not a whole number are errors.
ParsedAction parseAction(std::string_view text);

// Plays actions on the main window and the windows opened from it, in the order given.
// An object rather than a function, so that an action can leave a watch behind that
// acts while a later one runs (a long operation lets events through at its pauses).
class ActionPlayer {
 public:
  // Notes (an action on a disabled control, which a user could not take) go to `notes`.
  ActionPlayer(QWidget* mainWindow, std::ostream& notes) : m_main(mainWindow), m_notes(notes) {}

  // Plays `action`, then lets pending events run. Returns an empty text when it was
  // played or left alone as a user would have to; otherwise what was wrong: a name
  // that names no control at this moment, a control the action does not fit, an
  // entry that does not exist.
  std::string play(const Action& action);
  // What stop-at:N does: `arm(N)` makes the job press its stop button when it reaches
  // document N (from 1). Without it, stop-at is an error.
  void onStopAt(std::function<void(int document)> arm) { m_stopAt = std::move(arm); }

 private:
  std::string click(const Action& action, QObject* control);
  std::string doubleClick(const Action& action, QObject* control);
  std::string setChecked(const Action& action, QObject* control, bool checked);
  std::string select(const Action& action, QObject* control);
  std::string type(const Action& action, QObject* control);
  // True (and a note) when `control` is disabled, so that the action does nothing.
  bool disabled(const Action& action, QObject* control);

  QWidget* m_main;
  std::ostream& m_notes;
  std::function<void(int)> m_stopAt;
};

}  // namespace edorix::scan
