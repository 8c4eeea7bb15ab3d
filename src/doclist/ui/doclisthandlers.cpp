#include "doclist/ui/doclisthandlers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "doclist/typefilter.h"
#include "doclist/ui/documentframe.h"
#include "doclist/ui/folderlists.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"

namespace edorix::doclist::ui {
namespace {

using platform::ui::control;

int checkValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    default: return 2;  // the grey state matches no row of the type filter
  }
}

QStringList texts(const QListWidget* list) {
  QStringList all;
  for (int i = 0; i < list->count(); ++i) all << list->item(i)->text();
  return all;
}

}  // namespace

DocListHandlers::DocListHandlers(QWidget* form, platform::ui::Desktop& desktop)
    : QObject(form),
      m_form(form),
      m_desktop(desktop),
      m_list2(control<DocumentListBox>(form, "List2")),
      m_list8(control<QListWidget>(form, "List8")),
      m_list3(control<QListWidget>(form, "List3")),
      m_list4(control<QListWidget>(form, "List4")),
      m_text7(control<QLabel>(form, "Text7")),
      m_text6(control<QLineEdit>(form, "Text6")),
      m_efile(control<QCheckBox>(form, "efile")),
      m_wfile(control<QCheckBox>(form, "wfile")),
      m_command12(control<QPushButton>(form, "Command12")) {
  auto onClick = [this](const char* name, void (DocListHandlers::*handler)()) {
    connect(control<QPushButton>(m_form, name), &QPushButton::clicked, this, handler);
  };
  onClick("addfile", &DocListHandlers::addfile_Click);
  onClick("clear", &DocListHandlers::clear_Click);
  onClick("Command8", &DocListHandlers::Command8_Click);
  onClick("Command9", &DocListHandlers::Command9_Click);
  // A selection made from code counts as a click, as does a click on the entry
  // that is already selected.
  connect(m_list2, &QListWidget::currentRowChanged, this, &DocListHandlers::List2_Click);
  connect(m_list2, &QListWidget::itemClicked, this, &DocListHandlers::List2_Click);
  connect(control<FolderListBox>(form, "Dir1"), &FolderListBox::changed, this,
          &DocListHandlers::Dir1_Change);
}

void DocListHandlers::geshifile() {
  if (m_list2->count() > 0) m_text7->hide();

  const TypeFilter filter{checkValue(m_efile), checkValue(m_wfile)};
  for (int i = m_list2->count() - 1; i >= 0; --i)
    if (!keepsEntry(m_list2->item(i)->text().toStdString(), filter)) delete m_list2->takeItem(i);

  std::vector<std::string> names;
  for (const QString& name : texts(m_list3)) names.push_back(name.toStdString());
  m_list3->clear();
  for (const std::string& name : dedupeWithMarker(std::move(names)))
    m_list3->addItem(QString::fromStdString(name));

  m_command12->click();
}

void DocListHandlers::addfile_Click() {
  static const QStringList patterns = {"*.xls", "*.doc", "*.ppt", "*.xlsx", "*.docx", "*.pptx"};
  // The dialog hands back full paths, so nothing needs splitting or joining.
  const QStringList chosen = m_desktop.chooseFiles(
      m_form, QStringLiteral("（*.xls;*.doc;*.ppt;*.xlsx;*.docx;*.pptx)"), patterns);
  m_list2->addItems(chosen);
  selectEach(0, m_list2->count() - 1);
  writeSelectionCount();
  m_text6->setFocus();
  geshifile();
}

void DocListHandlers::clear_Click() {
  // Results, progress, the count message and the hint stay as they are.
  m_list2->clear();
  m_list3->clear();
  m_list4->clear();
}

void DocListHandlers::Command8_Click() {
  const int a = m_list2->currentRow();
  if (a <= 0) return;
  m_list2->insertItem(a - 1, m_list2->takeItem(a));
  m_list2->setCurrentRow(a - 1);
}

void DocListHandlers::Command9_Click() {
  const int b = m_list2->currentRow();
  if (b == -1 || b >= m_list2->count() - 1) return;
  m_list2->insertItem(b + 1, m_list2->takeItem(b));
  m_list2->setCurrentRow(b + 1);
}

void DocListHandlers::List2_Click() {
  if (m_list8->count() == 0) return;
  const int row = m_list2->currentRow();
  // A row the results do not have cannot be selected; the attempt is ignored.
  if (row < m_list8->count()) m_list8->setCurrentRow(row);
}

void DocListHandlers::Dir1_Change() {
  control<FileListBox>(m_form, "File1")->setPath(control<FolderListBox>(m_form, "Dir1")->path());
}

void DocListHandlers::selectEach(int from, int to) {
  if (m_list2->count() == 0) return;
  const int step = from <= to ? 1 : -1;
  for (int i = from; i != to + step; i += step) m_list2->setCurrentRow(i);
}

void DocListHandlers::writeSelectionCount() {
  m_text6->setText(QString::fromStdString(selectionCountMessage(m_list2->count())));
}

}  // namespace edorix::doclist::ui
