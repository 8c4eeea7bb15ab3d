#include "dump.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <ostream>

#include "output.h"

namespace edorix::scan {
namespace {

QString textOf(QObject* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
  if (auto* list = qobject_cast<QListWidget*>(control))
    return list->currentItem() ? list->currentItem()->text() : QString();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  if (auto* tabs = qobject_cast<QTabWidget*>(control)) return QString::number(tabs->currentIndex());
  if (auto* bar = qobject_cast<QProgressBar*>(control)) return QString::number(bar->value());
  if (auto* action = qobject_cast<QAction*>(control)) return action->text();
  if (auto* timer = qobject_cast<QTimer*>(control)) return QString::number(timer->interval());
  if (auto* widget = qobject_cast<QWidget*>(control); widget && widget->isWindow())
    return widget->windowTitle();
  return {};
}

std::string flagsOf(QObject* control) {
  bool enabled = false;
  bool visible = false;
  bool checked = false;
  if (auto* widget = qobject_cast<QWidget*>(control)) {
    enabled = !widget->testAttribute(Qt::WA_ForceDisabled);
    visible = widget->isWindow() ? widget->isVisible() : !widget->isHidden();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      checked = button->isCheckable() && button->isChecked();
  } else if (auto* action = qobject_cast<QAction*>(control)) {
    enabled = action->isEnabled();
    visible = action->isVisible();
    checked = action->isCheckable() && action->isChecked();
  } else if (auto* timer = qobject_cast<QTimer*>(control)) {
    enabled = timer->isActive();
  }
  const char flags[] = {enabled ? 'e' : 'd', visible ? 'v' : 'h', 'c'};
  return std::string(flags, checked ? 3 : 2);
}

void printEntry(std::ostream& out, const std::string& name, int index, const QString& text,
                bool selected, bool checked) {
  const char* flags = selected ? (checked ? "sc" : "s") : (checked ? "c" : "-");
  out << "D\t" << name << '\t' << index << '\t' << field(text) << '\t' << flags << '\n';
}

}  // namespace

void dumpControl(std::ostream& out, const QString& name, QObject* control) {
  const std::string shownName = field(name);
  out << "D\t" << shownName << "\t\t" << field(textOf(control)) << '\t' << flagsOf(control) << '\n';
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      const QVariant check = item->data(Qt::CheckStateRole);
      printEntry(out, shownName, i, item->text(), item->isSelected(),
                 check.isValid() && check.toInt() == Qt::Checked);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    for (int i = 0; i < combo->count(); ++i)
      printEntry(out, shownName, i, combo->itemText(i), i == combo->currentIndex(), false);
  }
  out.flush();
}

}  // namespace edorix::scan
