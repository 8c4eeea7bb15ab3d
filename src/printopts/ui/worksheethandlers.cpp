#include "printopts/ui/worksheethandlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "platform/ui/languagesource.h"
#include "printopts/sheetlisting.h"
#include "printopts/worksheets.h"

namespace edorix::printopts::ui {
namespace {

using platform::ui::fileNameBytes;

std::vector<std::string> textsOf(const QListWidget* list) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}

}  // namespace

WorksheetHandlers::WorksheetHandlers(const WorksheetControls& controls, QListWidget* List2,
                                     QPushButton* Command2, platform::ui::Desktop& desktop,
                                     platform::office::AutomationFactory& automation,
                                     const platform::ui::LanguageSource& language)
    : m_ui(controls),
      m_List2(List2),
      m_Command2(Command2),
      m_desktop(desktop),
      m_automation(automation),
      m_language(language) {
  const auto onClick = [this](QPushButton* button, void (WorksheetHandlers::*handler)()) {
    connect(button, &QPushButton::clicked, this, handler);
  };
  onClick(m_ui.Command5, &WorksheetHandlers::Command5_Click);
  onClick(m_ui.rechoose, &WorksheetHandlers::rechoose_Click);
  onClick(m_ui.Command1, &WorksheetHandlers::Command1_Click);
  onClick(m_ui.cmdadd3, &WorksheetHandlers::cmdadd3_Click);
  onClick(m_ui.cmdAddAll3, &WorksheetHandlers::cmdAddAll3_Click);
  onClick(m_ui.cmddel3, &WorksheetHandlers::cmddel3_Click);
  onClick(m_ui.cmdDelAll3, &WorksheetHandlers::cmdDelAll3_Click);
  onClick(m_ui.allselect, &WorksheetHandlers::allselect_Click);
  onClick(m_ui.notallselect, &WorksheetHandlers::notallselect_Click);
  connect(m_ui.List3, &QListWidget::itemDoubleClicked, this, &WorksheetHandlers::cmdadd3_Click);
  // A check box's Click is any change of its state, by the user or from code.
  connect(m_ui.Check1, &QCheckBox::toggled, this, &WorksheetHandlers::Check1_Click);
  connect(m_ui.Check3, &QCheckBox::toggled, this, &WorksheetHandlers::Check3_Click);
  platform::ui::onOptionClick(m_ui.allsheet, this, [this] { allsheet_Click(); });
  platform::ui::onOptionClick(m_ui.partsheet, this, [this] { partsheet_Click(); });
}

QWidget* WorksheetHandlers::owner() const { return m_List2->window(); }

QString WorksheetHandlers::firstDocument() const {
  return m_List2->count() > 0 ? m_List2->item(0)->text() : QString();
}

void WorksheetHandlers::fillNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) m_ui.List3->addItem(QString::fromStdString(name));
}

void WorksheetHandlers::Command5_Click() {
  const QString path = firstDocument();
  // A full path names its folder; anything else is no document to read.
  if (!path.contains(QLatin1Char('/'))) {
    m_desktop.message(owner(), m_language.pick(QStringLiteral("没有选择文件,请重新选择"),
                                               QStringLiteral("Please select file")));
    return;
  }
  m_ui.List3->clear();
  m_ui.List4->clear();
  {
    const platform::ui::BusyCursor busy;
    fillNames(listSheetNames(m_automation, fileNameBytes(path)));
  }
  m_Command2->setEnabled(true);
}

void WorksheetHandlers::Check3_Click() { Command5_Click(); }

void WorksheetHandlers::rechoose_Click() {
  m_ui.List3->clear();
  m_ui.List4->clear();
  const QString path = firstDocument();
  if (path.isEmpty()) {
    m_desktop.message(owner(),
                      m_language.pick(QStringLiteral("没有选择文件,请重新选择"),
                                      QStringLiteral("No select file,Please select file again")));
    return;
  }
  const platform::ui::BusyCursor busy;
  fillNames(listWorksheetNames(m_automation, fileNameBytes(path)));
}

void WorksheetHandlers::Check1_Click() {
  const bool byName = m_ui.Check1->isChecked();
  m_ui.Frame5->setVisible(byName);
  m_ui.Frame10->setVisible(!byName);
  if (!byName) return;
  m_ui.List3->clear();
  m_ui.List4->clear();
  Command5_Click();
}

void WorksheetHandlers::Command1_Click() {
  {
    // Emptying and refilling the document list is no click on it.
    const QSignalBlocker quiet(m_List2);
    m_List2->clear();
  }
  // "*.xls" also shows the newer workbooks (.xlsx, .xlsm, .xlsb), as a Windows
  // file dialog does through the short names of their files.
  const QStringList chosen =
      m_desktop.chooseFiles(owner(), QStringLiteral("EXCEL文件（*.xls)"),
                            {QStringLiteral("*.xls"), QStringLiteral("*.xls?")});
  {
    const QSignalBlocker quiet(m_List2);
    m_List2->addItems(chosen);
  }
  m_Command2->setEnabled(false);
  m_List2->repaint();
  Command5_Click();
}

void WorksheetHandlers::cmdadd3_Click() {
  for (int i = 0; i < m_ui.List3->count(); ++i)
    if (m_ui.List3->item(i)->isSelected()) m_ui.List4->addItem(m_ui.List3->item(i)->text());
  m_ui.List3->clearSelection();
}

void WorksheetHandlers::cmdAddAll3_Click() {
  for (const std::string& name : namesToAddAll(textsOf(m_ui.List3), textsOf(m_ui.List4)))
    m_ui.List4->addItem(QString::fromStdString(name));
}

void WorksheetHandlers::cmddel3_Click() {
  for (int i = m_ui.List4->count() - 1; i >= 0; --i)
    if (m_ui.List4->item(i)->isSelected()) delete m_ui.List4->takeItem(i);
}

void WorksheetHandlers::cmdDelAll3_Click() { m_ui.List4->clear(); }

void WorksheetHandlers::allsheet_Click() { enablePositions(false); }

void WorksheetHandlers::partsheet_Click() { enablePositions(true); }

void WorksheetHandlers::enablePositions(bool enabled) {
  m_ui.sheet000->setEnabled(enabled);
  m_ui.allselect->setEnabled(enabled);
  m_ui.notallselect->setEnabled(enabled);
}

void WorksheetHandlers::allselect_Click() {
  for (int i = 0; i < m_ui.sheet000->count(); ++i)
    m_ui.sheet000->item(i)->setCheckState(Qt::Checked);
  m_ui.sheet000->setCurrentRow(0);
}

void WorksheetHandlers::notallselect_Click() {
  for (int i = 0; i < m_ui.sheet000->count(); ++i)
    m_ui.sheet000->item(i)->setCheckState(Qt::Unchecked);
}

}  // namespace edorix::printopts::ui
