#include "actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <array>
#include <charconv>
#include <ostream>

#include "controls.h"
#include "platform/ui/filenames.h"

namespace edorix::scan {
namespace {

// What follows the name of a control in each kind of action.
enum class Argument { None, Index, OptionalIndex, Value, Number };

struct Verb {
  std::string_view word;
  ActionKind kind;
  Argument argument;
};

// Every action there is. A new kind is one row here and one case in ActionPlayer::play.
constexpr std::array kVerbs{
    Verb{"click", ActionKind::Click, Argument::None},
    Verb{"dblclick", ActionKind::DblClick, Argument::Index},
    Verb{"check", ActionKind::Check, Argument::OptionalIndex},
    Verb{"uncheck", ActionKind::Uncheck, Argument::OptionalIndex},
    Verb{"select", ActionKind::Select, Argument::OptionalIndex},
    Verb{"text", ActionKind::Text, Argument::Value},
    Verb{"wait", ActionKind::Wait, Argument::Number},
    Verb{"stop-at", ActionKind::StopAt, Argument::Number},
};

std::optional<int> wholeNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0)
    return std::nullopt;
  return number;
}

ParsedAction failure(std::string_view text, const std::string& why) {
  return {std::nullopt, "action \"" + std::string(text) + "\": " + why};
}

std::string kindName(QObject* control) { return control->metaObject()->className(); }

std::string describe(const Action& action, QObject* control, const std::string& why) {
  return action.spelling + ": " + action.name.toStdString() + " is a " + kindName(control) + ", " +
         why;
}

// The entry of a list or combo box that NAME=INDEX names, or an error.
std::string checkIndex(const Action& action, int count) {
  if (*action.index < count) return {};
  return action.spelling + ": " + action.name.toStdString() + " has no entry " +
         std::to_string(*action.index) + " (it has " + std::to_string(count) + ")";
}

// The press of a user's click on entry `row`: it becomes the current entry and is
// selected (in a list that selects several, its selection is turned).
void pressEntry(QListWidget* list, int row) {
  const QModelIndex index = list->model()->index(row, 0);
  const auto mode = list->selectionMode();
  if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection)
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle);
  else
    list->setCurrentRow(row);
}

// A user's click on entry `row`: the press, then the click is announced.
void clickEntry(QListWidget* list, int row) {
  pressEntry(list, row);
  emit list->clicked(list->model()->index(row, 0));
}

}  // namespace

ParsedAction parseAction(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos)
    return failure(text,
                   "not of the form KIND:NAME (click, dblclick, check, uncheck, select, "
                   "text, wait, stop-at)");
  const std::string_view word = text.substr(0, colon);
  const std::string_view rest = text.substr(colon + 1);
  const Verb* verb = nullptr;
  for (const Verb& candidate : kVerbs)
    if (candidate.word == word) verb = &candidate;
  if (!verb)
    return failure(text, "unknown action \"" + std::string(word) +
                             "\" (click, dblclick, check, uncheck, select, text, wait, "
                             "stop-at)");

  Action action;
  action.kind = verb->kind;
  action.spelling = std::string(text);
  if (verb->argument == Argument::Number) {
    const auto number = wholeNumber(rest);
    if (action.kind == ActionKind::StopAt && (!number || *number == 0))
      return failure(text, "the document is not a number from 1 on");
    if (!number) return failure(text, "the time is not a whole number of milliseconds");
    action.number = *number;
    return {action, {}};
  }
  const auto equals = rest.find('=');
  const std::string_view name = rest.substr(0, equals);
  if (name.empty()) return failure(text, "no control named");
  action.name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const bool hasArgument = equals != std::string_view::npos;
  const std::string_view argument = hasArgument ? rest.substr(equals + 1) : std::string_view();
  switch (verb->argument) {
    case Argument::None:
      if (hasArgument) return failure(text, "takes no =INDEX or =VALUE");
      break;
    case Argument::Index:
    case Argument::OptionalIndex:
      if (!hasArgument && verb->argument == Argument::Index) return failure(text, "needs =INDEX");
      if (hasArgument) {
        action.index = wholeNumber(argument);
        if (!action.index) return failure(text, "the index is not a whole number");
      }
      break;
    case Argument::Value:
      if (!hasArgument) return failure(text, "needs =VALUE");
      action.value = platform::ui::fileNameText(argument);
      break;
    case Argument::Number:
      break;
  }
  return {action, {}};
}

std::string ActionPlayer::play(const Action& action) {
  std::string error;
  if (action.kind == ActionKind::Wait) {
    QEventLoop loop;
    QTimer::singleShot(action.number, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return {};
  }
  if (action.kind == ActionKind::StopAt) {
    if (!m_stopAt) return action.spelling + ": there is no job to stop";
    m_stopAt(action.number);
    return {};
  }
  const FoundControl found = findControl(m_main, action.name);
  if (!found.control) return action.spelling + ": " + found.error;
  QObject* control = found.control;
  switch (action.kind) {
    case ActionKind::Click:
      error = click(action, control);
      break;
    case ActionKind::DblClick:
      error = doubleClick(action, control);
      break;
    case ActionKind::Check:
    case ActionKind::Uncheck:
      error = setChecked(action, control, action.kind == ActionKind::Check);
      break;
    case ActionKind::Select:
      error = select(action, control);
      break;
    case ActionKind::Text:
      error = type(action, control);
      break;
    case ActionKind::Wait:
    case ActionKind::StopAt:
      break;
  }
  QCoreApplication::processEvents();
  return error;
}

bool ActionPlayer::disabled(const Action& action, QObject* control) {
  bool enabled = true;
  if (auto* widget = qobject_cast<QWidget*>(control))
    enabled = widget->isEnabled();
  else if (auto* entry = qobject_cast<QAction*>(control))
    enabled = entry->isEnabled();
  if (!enabled)
    m_notes << "edorix-scan: " << action.spelling << ": " << action.name.toStdString()
            << " is disabled; nothing happens\n";
  return !enabled;
}

std::string ActionPlayer::click(const Action& action, QObject* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    if (!disabled(action, control)) button->click();
    return {};
  }
  if (auto* entry = qobject_cast<QAction*>(control)) {
    if (!disabled(action, control)) entry->trigger();
    return {};
  }
  return describe(action, control, "which cannot be clicked");
}

std::string ActionPlayer::doubleClick(const Action& action, QObject* control) {
  auto* list = qobject_cast<QListWidget*>(control);
  if (!list) return describe(action, control, "not a list");
  if (std::string error = checkIndex(action, list->count()); !error.empty()) return error;
  if (disabled(action, control)) return {};
  // The first click of a double click selects, as it does for a user.
  clickEntry(list, *action.index);
  emit list->doubleClicked(list->model()->index(*action.index, 0));
  return {};
}

std::string ActionPlayer::setChecked(const Action& action, QObject* control, bool checked) {
  if (!action.index) {
    auto* box = qobject_cast<QAbstractButton*>(control);
    if (!box || qobject_cast<QRadioButton*>(control) || !box->isCheckable())
      return describe(action, control, "not a check box");
    // A click turns it; one that already stands as wanted is not clicked.
    if (box->isChecked() != checked && !disabled(action, control)) box->click();
    return {};
  }
  auto* list = qobject_cast<QListWidget*>(control);
  if (!list) return describe(action, control, "not a check-box list");
  if (std::string error = checkIndex(action, list->count()); !error.empty()) return error;
  QListWidgetItem* item = list->item(*action.index);
  if (!(item->flags() & Qt::ItemIsUserCheckable))
    return action.spelling + ": entry " + std::to_string(*action.index) + " of " +
           action.name.toStdString() + " has no check box";
  const Qt::CheckState wanted = checked ? Qt::Checked : Qt::Unchecked;
  if (item->checkState() == wanted || disabled(action, control)) return {};
  // A click on an entry's box presses the entry as any click does, then turns its box.
  pressEntry(list, *action.index);
  item->setCheckState(wanted);
  emit list->clicked(list->model()->index(*action.index, 0));
  return {};
}

std::string ActionPlayer::select(const Action& action, QObject* control) {
  if (!action.index) {
    if (!qobject_cast<QRadioButton*>(control))
      return describe(action, control,
                      "not an option button (a list, combo box or tab "
                      "control takes select:NAME=INDEX)");
    if (!disabled(action, control)) static_cast<QRadioButton*>(control)->click();
    return {};
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
    if (std::string error = checkIndex(action, tabs->count()); !error.empty()) return error;
    if (disabled(action, control)) return {};
    if (!tabs->isTabVisible(*action.index) || !tabs->isTabEnabled(*action.index)) {
      m_notes << "edorix-scan: " << action.spelling << ": that tab cannot be chosen; nothing "
              << "happens\n";
      return {};
    }
    tabs->setCurrentIndex(*action.index);
    return {};
  }
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (std::string error = checkIndex(action, list->count()); !error.empty()) return error;
    if (!disabled(action, control)) clickEntry(list, *action.index);
    return {};
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (std::string error = checkIndex(action, combo->count()); !error.empty()) return error;
    if (disabled(action, control)) return {};
    combo->setCurrentIndex(*action.index);
    emit combo->activated(*action.index);
    return {};
  }
  return describe(action, control, "not a list, combo box or tab control");
}

std::string ActionPlayer::type(const Action& action, QObject* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    if (line->isReadOnly()) {
      m_notes << "edorix-scan: " << action.spelling << ": " << action.name.toStdString()
              << " is read-only; nothing happens\n";
      return {};
    }
    if (disabled(action, control)) return {};
    line->setText(action.value);
    emit line->textEdited(action.value);
    return {};
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (!combo->isEditable()) return describe(action, control, "which takes no free text");
    if (!disabled(action, control)) combo->setEditText(action.value);
    return {};
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    if (!disabled(action, control)) plain->setPlainText(action.value);
    return {};
  }
  if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    if (!disabled(action, control)) rich->setPlainText(action.value);
    return {};
  }
  return describe(action, control, "not a text box or combo box");
}

}  // namespace edorix::scan
