#include "app/ui/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <cstring>

namespace edorix::app::ui {
namespace {

// The object named `name` that belongs to `root` itself, not to another window
// it owns (Form1 and Form3 both have a `Command2`).
QObject* findInWindow(QObject* root, const QString& name) {
  for (QObject* child : root->children()) {
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isWindow()) continue;
    if (child->objectName() == name) return child;
    if (QObject* found = findInWindow(child, name)) return found;
  }
  return nullptr;
}

// False when `target` cannot show the row's caption.
bool applyCaption(QObject* target, const EnglishCaption& row) {
  const QString text = QString::fromUtf8(row.english);
  if (auto* action = qobject_cast<QAction*>(target)) {
    if (row.hide)
      action->setVisible(false);
    else
      action->setText(text);
  } else if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
    if (row.tab < 0 || row.tab >= tabs->count()) return false;
    tabs->setTabText(row.tab, text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
    group->setTitle(text);
  } else if (auto* label = qobject_cast<QLabel*>(target)) {
    label->setText(text);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::vector<EnglishCaption> applyEnglishCaptions(QWidget* root, const char* window) {
  std::vector<EnglishCaption> missing;
  for (const EnglishCaption& row : englishCaptions()) {
    if (std::strcmp(row.window, window) != 0) continue;
    QObject* target = findInWindow(root, QString::fromLatin1(row.control));
    if (!target || !applyCaption(target, row)) missing.push_back(row);
  }
  return missing;
}

bool ChiLanguage::chinese() const { return m_chi->isChecked(); }

}  // namespace edorix::app::ui
