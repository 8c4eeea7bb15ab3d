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
#include "platform/ui/languagesource.h"

namespace edorix::doclist::ui {
namespace {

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

DocListHandlers::DocListHandlers(const DocumentFrameControls& h,
                                 const HiddenDocumentControls& hidden,
                                 platform::ui::Desktop& desktop,
                                 platform::office::AutomationFactory& automation,
                                 const platform::ui::LanguageSource& language)
    : m_h(h), m_hidden(hidden), m_desktop(desktop), m_automation(automation), m_language(language) {
  connect(m_h.addfile, &QPushButton::clicked, this, &DocListHandlers::addfile_Click);
  connect(m_h.addfolder, &QPushButton::clicked, this, &DocListHandlers::addfolder_Click);
  connect(m_hidden.Command11, &QPushButton::clicked, this, &DocListHandlers::Command11_Click);
  connect(m_h.List2, &DocumentListBox::filesDropped, this, &DocListHandlers::List2_OLEDragDrop);
  connect(m_h.clear, &QPushButton::clicked, this, &DocListHandlers::clear_Click);
  connect(m_hidden.Command8, &QPushButton::clicked, this, &DocListHandlers::Command8_Click);
  connect(m_hidden.Command9, &QPushButton::clicked, this, &DocListHandlers::Command9_Click);
  // A selection made from code counts as a click, as does a click on the entry
  // that is already selected.
  connect(m_h.List2, &QListWidget::currentRowChanged, this, &DocListHandlers::List2_Click);
  connect(m_h.List2, &QListWidget::itemClicked, this, &DocListHandlers::List2_Click);
  connect(m_h.List2, &QListWidget::itemDoubleClicked, this, &DocListHandlers::List2_DblClick);
  connect(m_hidden.Dir1, &FolderListBox::changed, this, &DocListHandlers::Dir1_Change);
}

void DocListHandlers::geshifile() {
  if (m_h.List2->count() > 0) m_h.Text7->hide();

  // The list is rebuilt once rather than shrunk entry by entry, which would take
  // quadratic time on the lists a big drop makes; the selected entry stays
  // selected when it stays.
  const TypeFilter filter{checkValue(m_hidden.efile), checkValue(m_hidden.wfile)};
  const std::vector<std::string> before = entries();
  std::vector<std::string> kept;
  int selected = -1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!keepsEntry(before[i], filter)) continue;
    if (static_cast<int>(i) == m_h.List2->currentRow()) selected = static_cast<int>(kept.size());
    kept.push_back(before[i]);
  }
  if (kept.size() != before.size()) {
    replaceEntries(kept);
    m_h.List2->setCurrentRow(selected);
  }

  emit typeFilterApplied();
  emit additionDone();
}

void DocListHandlers::addfile_Click() {
  static const QStringList patterns = {"*.xls", "*.doc", "*.ppt", "*.xlsx", "*.docx", "*.pptx"};
  // The dialog hands back full paths, so nothing needs splitting or joining.
  const QStringList chosen = m_desktop.chooseFiles(
      owner(), QStringLiteral("（*.xls;*.doc;*.ppt;*.xlsx;*.docx;*.pptx)"), patterns);
  m_h.List2->addItems(chosen);
  // Selecting the entries one after the other ends on the last one.
  m_h.List2->setCurrentRow(m_h.List2->count() - 1);
  writeSelectionCount();
  m_hidden.Text6->setFocus();
  geshifile();
}

void DocListHandlers::addfolder_Click() {
  const QString folder = m_desktop.chooseFolder(owner(), QString());
  if (folder.isEmpty()) {
    m_desktop.message(owner(), m_language.pick(QStringLiteral("请选择目录"),
                                               QStringLiteral("Please select folder")));
    return;
  }
  {
    const platform::ui::BusyCursor busy;
    // The tree is walked once; each pass replays the walk with its own pattern,
    // which gives the same entries, order and counters as three walks.
    const FolderSearch search(fileNameBytes(folder));
    SearchCounters counters;
    for (const std::string& pattern : addFolderPatterns()) {
      std::vector<std::string> found;
      const std::uint64_t size = search.run(pattern, counters, found);
      appendEntries(found, 0);
      m_hidden.Text1->setText(searchStatistics(counters, size));
    }
  }
  m_hidden.Text6->setFocus();
  writeSelectionCount();
  geshifile();
}

void DocListHandlers::List2_OLEDragDrop(const QStringList& paths) {
  m_h.List2->addItems(paths);
  std::vector<std::string> list = entries();
  {
    const platform::ui::BusyCursor busy;
    ExpandFolderEntries(list, dropPatterns(), ExpandMode::Drop);
  }
  // A first entry without any full stop is a dropped folder: it goes.
  if (!list.empty() && list.front().find('.') == std::string::npos) list.erase(list.begin());
  RemoveDuplicateEntries(list);
  replaceEntries(list);
  // Selecting the entries from the last to the first ends on the first one.
  if (!list.empty()) m_h.List2->setCurrentRow(0);
  writeSelectionCount();
  geshifile();
}

void DocListHandlers::Command11_Click() {
  std::vector<std::string> list = entries();
  const std::size_t before = list.size();
  ExpandResult result;
  {
    const platform::ui::BusyCursor busy;
    result = ExpandFolderEntries(list, command11Patterns(), ExpandMode::Command11);
  }
  appendEntries(list, before);
  // The first failure ends the command silently; what was found before it stays.
  if (!result.completed()) return;
  RemoveDuplicateEntries(list);
  replaceEntries(list);
  if (!list.empty()) m_h.List2->setCurrentRow(0);
  writeSelectionCount();
  geshifile();
}

void DocListHandlers::clear_Click() {
  // Results, progress, the count message and the hint stay as they are, and so
  // does the selected result row: the list losing its selection with its entries
  // is not a click on it.
  m_clearing = true;
  m_h.List2->clear();
  m_clearing = false;
  emit cleared();
}

void DocListHandlers::Command8_Click() {
  const int a = m_h.List2->currentRow();
  if (a <= 0) return;
  m_h.List2->insertItem(a - 1, m_h.List2->takeItem(a));
  m_h.List2->setCurrentRow(a - 1);
}

void DocListHandlers::Command9_Click() {
  const int b = m_h.List2->currentRow();
  if (b == -1 || b >= m_h.List2->count() - 1) return;
  m_h.List2->insertItem(b + 1, m_h.List2->takeItem(b));
  m_h.List2->setCurrentRow(b + 1);
}

void DocListHandlers::List2_Click() {
  if (m_clearing || m_h.List8->count() == 0) return;
  const int row = m_h.List2->currentRow();
  // A row the results do not have cannot be selected; the attempt is ignored.
  if (row < m_h.List8->count()) m_h.List8->setCurrentRow(row);
}

void DocListHandlers::List2_DblClick() {
  const int selected = m_h.List2->currentRow();
  if (selected < 0) return;
  const QString path = m_h.List2->item(selected)->text();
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
    m_h.List2->setCurrentRow(selected);
    office::WorkbookOpenArgs args;
    args.updateLinks = false;
    const auto opened = excel.value->workbooks().open(fileNameBytes(path), args);
    m_h.List2->setCurrentRow(selected);
    failure = opened.call;
  }
  if (!failure.ok())
    m_desktop.message(
        owner(),
        m_language.pick(QStringLiteral("无法在电子表格程序中打开：\n") + path,
                        QStringLiteral("Could not open in the spreadsheet program:\n") + path));
}

void DocListHandlers::Dir1_Change() { m_hidden.File1->setPath(m_hidden.Dir1->path()); }

QWidget* DocListHandlers::owner() const { return m_h.List2->window(); }

std::vector<std::string> DocListHandlers::entries() const { return textsOf(m_h.List2); }

void DocListHandlers::appendEntries(const std::vector<std::string>& list, std::size_t from) {
  QStringList added;
  added.reserve(static_cast<qsizetype>(list.size() - std::min(from, list.size())));
  for (std::size_t i = from; i < list.size(); ++i) added << fileNameText(list[i]);
  m_h.List2->addItems(added);
}

void DocListHandlers::replaceEntries(const std::vector<std::string>& list) {
  m_h.List2->clear();
  appendEntries(list, 0);
}

void DocListHandlers::writeSelectionCount() {
  m_hidden.Text6->setText(QString::fromStdString(selectionCountMessage(m_h.List2->count())));
}

}  // namespace edorix::doclist::ui
