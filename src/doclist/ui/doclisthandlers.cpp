#include "doclist/ui/doclisthandlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "doclist/expand.h"
#include "doclist/findfiles.h"
#include "doclist/typefilter.h"
#include "doclist/ui/documentframe.h"
#include "doclist/ui/folderlists.h"
#include "platform/office/automation.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"

namespace edorix::doclist::ui {
namespace {

using platform::ui::control;
using platform::ui::fileNameBytes;
using platform::ui::fileNameText;

int checkValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Unchecked:
      return 0;
    case Qt::Checked:
      return 1;
    default:
      return 2;  // the grey state matches no row of the type filter
  }
}

// The texts of a list as bytes: entries are paths, whose names need not be UTF-8.
std::vector<std::string> textsOf(const QListWidget* list) {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) all.push_back(fileNameBytes(list->item(i)->text()));
  return all;
}

// The busy pointer for the whole screen while a search runs.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// `size` in decimal digits grouped by three with the group separator of the default
// locale (the user's own unless a default is set), at least one digit. The locale's
// own grouping rules are not used: some start grouping only at five digits, others
// group by two.
QString groupedByThree(std::uint64_t size) {
  const QString digits = QString::number(size);
  const QString separator = QLocale().groupSeparator();
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

// The statistics of a folder-search pass, lines ending in CR LF; the size grouped
// by three with the user's thousands separator, then "字节".
QString searchStatistics(const SearchCounters& counters, std::uint64_t size) {
  return QStringLiteral("查找到的文件数：%1\r\n查找的目录数：%2\r\n文件大小总共为：\r\n%3字节")
      .arg(counters.files)
      .arg(counters.folders)
      .arg(groupedByThree(size));
}

}  // namespace

DocListHandlers::DocListHandlers(QWidget* form, platform::ui::Desktop& desktop,
                                 platform::office::AutomationFactory& automation)
    : QObject(form),
      m_form(form),
      m_desktop(desktop),
      m_automation(automation),
      m_list2(control<DocumentListBox>(form, "List2")),
      m_list8(control<QListWidget>(form, "List8")),
      m_list3(control<QListWidget>(form, "List3")),
      m_list4(control<QListWidget>(form, "List4")),
      m_text7(control<QLabel>(form, "Text7")),
      m_text6(control<QLineEdit>(form, "Text6")),
      m_text1(control<QLineEdit>(form, "Text1")),
      m_efile(control<QCheckBox>(form, "efile")),
      m_wfile(control<QCheckBox>(form, "wfile")),
      m_command12(control<QPushButton>(form, "Command12")) {
  auto onClick = [this](const char* name, void (DocListHandlers::*handler)()) {
    connect(control<QPushButton>(m_form, name), &QPushButton::clicked, this, handler);
  };
  onClick("addfile", &DocListHandlers::addfile_Click);
  onClick("addfolder", &DocListHandlers::addfolder_Click);
  onClick("Command11", &DocListHandlers::Command11_Click);
  connect(m_list2, &DocumentListBox::filesDropped, this, &DocListHandlers::List2_OLEDragDrop);
  onClick("clear", &DocListHandlers::clear_Click);
  onClick("Command8", &DocListHandlers::Command8_Click);
  onClick("Command9", &DocListHandlers::Command9_Click);
  // A selection made from code counts as a click, as does a click on the entry
  // that is already selected.
  connect(m_list2, &QListWidget::currentRowChanged, this, &DocListHandlers::List2_Click);
  connect(m_list2, &QListWidget::itemClicked, this, &DocListHandlers::List2_Click);
  connect(m_list2, &QListWidget::itemDoubleClicked, this, &DocListHandlers::List2_DblClick);
  connect(control<FolderListBox>(form, "Dir1"), &FolderListBox::changed, this,
          &DocListHandlers::Dir1_Change);
}

void DocListHandlers::geshifile() {
  if (m_list2->count() > 0) m_text7->hide();

  // The list is rebuilt once rather than shrunk entry by entry, which would take
  // quadratic time on the lists a big drop makes; the selected entry stays
  // selected when it stays.
  const TypeFilter filter{checkValue(m_efile), checkValue(m_wfile)};
  const std::vector<std::string> before = entries();
  std::vector<std::string> kept;
  int selected = -1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!keepsEntry(before[i], filter)) continue;
    if (static_cast<int>(i) == m_list2->currentRow()) selected = static_cast<int>(kept.size());
    kept.push_back(before[i]);
  }
  if (kept.size() != before.size()) {
    replaceEntries(kept);
    m_list2->setCurrentRow(selected);
  }

  const std::vector<std::string> names = dedupeWithMarker(textsOf(m_list3));
  m_list3->clear();
  for (const std::string& name : names) m_list3->addItem(fileNameText(name));

  m_command12->click();
}

void DocListHandlers::addfile_Click() {
  static const QStringList patterns = {"*.xls", "*.doc", "*.ppt", "*.xlsx", "*.docx", "*.pptx"};
  // The dialog hands back full paths, so nothing needs splitting or joining.
  const QStringList chosen = m_desktop.chooseFiles(
      m_form, QStringLiteral("（*.xls;*.doc;*.ppt;*.xlsx;*.docx;*.pptx)"), patterns);
  m_list2->addItems(chosen);
  // Selecting the entries one after the other ends on the last one.
  m_list2->setCurrentRow(m_list2->count() - 1);
  writeSelectionCount();
  m_text6->setFocus();
  geshifile();
}

void DocListHandlers::addfolder_Click() {
  const QString folder = m_desktop.chooseFolder(m_form);
  if (folder.isEmpty()) {
    m_desktop.message(m_form, platform::ui::byLanguage(m_form, QStringLiteral("请选择目录"),
                                                       QStringLiteral("Please select folder")));
    return;
  }
  {
    const BusyCursor busy;
    // The tree is walked once; each pass replays the walk with its own pattern,
    // which gives the same entries, order and counters as three walks.
    const FolderSearch search(fileNameBytes(folder));
    SearchCounters counters;
    for (const std::string& pattern : addFolderPatterns()) {
      std::vector<std::string> found;
      const std::uint64_t size = search.run(pattern, counters, found);
      appendEntries(found, 0);
      m_text1->setText(searchStatistics(counters, size));
    }
  }
  m_text6->setFocus();
  writeSelectionCount();
  geshifile();
}

void DocListHandlers::List2_OLEDragDrop(const QStringList& paths) {
  m_list2->addItems(paths);
  std::vector<std::string> list = entries();
  {
    const BusyCursor busy;
    ExpandFolderEntries(list, dropPatterns(), ExpandMode::Drop);
  }
  // A first entry without any full stop is a dropped folder: it goes.
  if (!list.empty() && list.front().find('.') == std::string::npos) list.erase(list.begin());
  RemoveDuplicateEntries(list);
  replaceEntries(list);
  // Selecting the entries from the last to the first ends on the first one.
  if (!list.empty()) m_list2->setCurrentRow(0);
  writeSelectionCount();
  geshifile();
}

void DocListHandlers::Command11_Click() {
  std::vector<std::string> list = entries();
  const std::size_t before = list.size();
  ExpandResult result;
  {
    const BusyCursor busy;
    result = ExpandFolderEntries(list, command11Patterns(), ExpandMode::Command11);
  }
  appendEntries(list, before);
  // The first failure ends the command silently; what was found before it stays.
  if (!result.completed()) return;
  RemoveDuplicateEntries(list);
  replaceEntries(list);
  if (!list.empty()) m_list2->setCurrentRow(0);
  writeSelectionCount();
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

void DocListHandlers::List2_DblClick() {
  const int selected = m_list2->currentRow();
  if (selected < 0) return;
  const QString path = m_list2->item(selected)->text();
  if (!path.contains(QStringLiteral(".XLS")) && !path.contains(QStringLiteral(".xls"))) return;

  // The spreadsheet window stays with the user: neither the application nor the
  // workbook is kept, closed or quit here.
  namespace office = platform::office;
  office::CallResult failure;
  auto excel = m_automation.createExcel("excel.application");
  if (!excel.ok()) {
    failure = excel.call;
  } else if (const office::CallResult shown = excel.value->setVisible(true); !shown.ok()) {
    failure = shown;
  } else {
    m_list2->setCurrentRow(selected);
    office::WorkbookOpenArgs args;
    args.updateLinks = false;
    const auto opened = excel.value->workbooks().open(fileNameBytes(path), args);
    m_list2->setCurrentRow(selected);
    failure = opened.call;
  }
  if (!failure.ok())
    m_desktop.message(m_form,
                      platform::ui::byLanguage(
                          m_form, QStringLiteral("无法在电子表格程序中打开：\n") + path,
                          QStringLiteral("Could not open in the spreadsheet program:\n") + path));
}

void DocListHandlers::Dir1_Change() {
  control<FileListBox>(m_form, "File1")->setPath(control<FolderListBox>(m_form, "Dir1")->path());
}

std::vector<std::string> DocListHandlers::entries() const { return textsOf(m_list2); }

void DocListHandlers::appendEntries(const std::vector<std::string>& list, std::size_t from) {
  QStringList added;
  added.reserve(static_cast<qsizetype>(list.size() - std::min(from, list.size())));
  for (std::size_t i = from; i < list.size(); ++i) added << fileNameText(list[i]);
  m_list2->addItems(added);
}

void DocListHandlers::replaceEntries(const std::vector<std::string>& list) {
  m_list2->clear();
  appendEntries(list, 0);
}

void DocListHandlers::writeSelectionCount() {
  m_text6->setText(QString::fromStdString(selectionCountMessage(m_list2->count())));
}

}  // namespace edorix::doclist::ui
