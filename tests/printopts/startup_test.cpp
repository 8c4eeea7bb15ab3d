// The option panel as start-up leaves it: every control's value, caption, enabled
// state and selection, the lists it fills, and the printer list in the system's order.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "printopts/ui/form5.h"
#include "printopts/ui/pickfolder.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

using StartUpTest = FormTest;

// What a user would read on a control: a button's, label's or text box's text, a
// frame's title, a combo box's current text, a tab control's current index, a
// list's number of entries.
QString textOf(const QWidget* control) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (const auto* tabs = qobject_cast<const QTabWidget*>(control))
    return QString::number(tabs->currentIndex());
  if (const auto* list = qobject_cast<const QListWidget*>(control))
    return QString::number(list->count());
  return {};
}

bool checkedOf(const QWidget* control) {
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  return button && button->isChecked();
}

QStringList entriesOf(const QComboBox* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
  return entries;
}

constexpr bool E = true, D = false;  // enabled, disabled
constexpr bool C = true, U = false;  // checked or selected, not
constexpr bool S = true, H = false;  // shown, hidden (within the never-shown panel)

TEST_F(StartUpTest, EveryOptionControlHasItsStartState) {
  build({"Laser_Office", "PDF"});
  const struct {
    const char* name;
    const char* text;
    bool enabled;
    bool checked;
    bool shown;
  } rows[] = {
      // Function and output.
      {"Frame8", "功能选择", E, U, S},
      {"cpdf", "转PDF", E, C, S},
      {"plot", "直接打印", E, U, S},
      {"Frame4", "输出", E, U, S},
      {"hecheng", "合成为一个PDF", E, U, S},
      {"cadmulu", "文件对应转PDF->源文件目录", E, C, S},
      {"onemulu", "文件对应转PDF->指定位置", E, U, S},
      {"onepdf", "直接输出到打印机", E, U, S},
      // Printer.
      {"Frame3", "选择打印机", E, U, S},
      {"printer1", "PDF", D, U, S},
      {"List5", "2", E, U, S},
      // Page setup.
      {"Frame2", "", E, U, S},
      {"Label2", "纸张大小：", E, U, S},
      {"papersize", "A4", E, U, S},
      {"Label3", "纸张方向：", E, U, S},
      {"fangxiang", "Excel默认", E, U, S},
      {"Check2", "调整为一页宽", E, U, S},
      {"Check4", "调整为一页宽；一页高", E, U, S},
      {"Check1", "按工作表名选择", E, U, S},
      {"Frame13", "Excel 区域", E, U, S},
      {"Option1", "自动", E, C, S},
      {"Option2", "全部", E, U, S},
      {"Option3", "打印区域", E, U, S},
      // Worksheet selection.
      {"Label1", "选择要打印的工作表，不选默认工作表全部打印", E, U, S},
      {"sstab1", "0", E, U, S},
      {"Frame10", "工作表选择", E, U, S},
      {"sheet000", "301", D, U, S},
      {"Frame7", "选择工作表", E, U, S},
      {"allsheet", "全部", E, C, S},
      {"partsheet", "部分", E, U, S},
      {"allselect", "全选", D, U, S},
      {"notallselect", "全不选", D, U, S},
      {"Frame5", "工作表选择", E, U, S},
      {"List3", "0", E, U, S},
      {"List4", "0", E, U, S},
      {"cmdadd3", ">", E, U, S},
      {"cmdAddAll3", ">>", E, U, S},
      {"cmddel3", "<", E, U, S},
      {"cmdDelAll3", "<<", E, U, S},
      {"rechoose", "重新选择(默认是设置的工作表名)", E, U, S},
      {"Check3", "", E, U, S},
      {"Command5", "", E, U, S},
      {"Command1", "", E, U, S},
      // The job's buttons and the auxiliary controls.
      {"Command2", "开始打印/转换", E, U, S},
      {"Command10", "查看结果", E, U, S},
      {"Command3", "", E, U, H},
      {"Command4", "", E, U, H},
      {"Command6", "", E, U, S},
      {"List1", "0", E, U, S},
      {"Text2", "", E, U, H},
      {"Text3", "", E, U, H},
      {"Dir1", "0", E, U, H},
      {"File1", "0", E, U, H},
  };
  for (const auto& row : rows) {
    // Searched in the panel only: Form5 has controls of the same names.
    const QWidget* control = inside().hiddenPanel()->findChild<QWidget*>(row.name);
    ASSERT_NE(control, nullptr) << row.name << " is missing from the never-shown panel";
    EXPECT_EQ(textOf(control), QString::fromUtf8(row.text)) << row.name;
    EXPECT_EQ(control->isEnabled(), row.enabled) << row.name;
    EXPECT_EQ(checkedOf(control), row.checked) << row.name;
    EXPECT_EQ(!control->isHidden(), row.shown) << row.name;
    EXPECT_FALSE(control->isVisible()) << row.name;
  }

  // The positions: 301 entries, all checked, the first current.
  const QListWidget* sheet000 = list("sheet000");
  EXPECT_EQ(sheet000->item(0)->text(), "第-1-个工作表");
  EXPECT_EQ(sheet000->item(300)->text(), "第-301-个工作表");
  for (int i = 0; i < sheet000->count(); ++i)
    ASSERT_EQ(sheet000->item(i)->checkState(), Qt::Checked) << i;
  EXPECT_EQ(sheet000->currentRow(), 0);
  // The notes tab is gone for good.
  const auto* sstab1 = find<QTabWidget>("sstab1");
  EXPECT_EQ(sstab1->count(), 3);
  EXPECT_TRUE(sstab1->isTabVisible(0));
  EXPECT_TRUE(sstab1->isTabVisible(1));
  EXPECT_FALSE(sstab1->isTabVisible(2));
  EXPECT_EQ(sstab1->tabText(0), "按表顺序打印");
  EXPECT_EQ(sstab1->tabText(1), "按表名打印");
  // The paper lists, with no entry selected; both take free text.
  const auto* papersize = find<QComboBox>("papersize");
  const auto* fangxiang = find<QComboBox>("fangxiang");
  EXPECT_EQ(entriesOf(papersize), QStringList({"A0", "A1", "A2", "A3", "A4", "A5"}));
  EXPECT_EQ(entriesOf(fangxiang), QStringList({"Excel默认", "横向", "纵向"}));
  for (const QComboBox* box : {papersize, fangxiang, find<const QComboBox>("printer1")}) {
    EXPECT_TRUE(box->isEditable()) << box->objectName().toStdString();
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
  }
  EXPECT_EQ(papersize->currentIndex(), -1);
  // The timer waits for a notice.
  const auto* timer1 = form->findChild<QTimer*>("Timer1");
  ASSERT_NE(timer1, nullptr);
  EXPECT_FALSE(timer1->isActive());
  // Form5 is loaded, hidden, with the default folder; no PDF folder is chosen yet.
  const printopts::ui::Form5& form5 = inside().form5();
  EXPECT_FALSE(form5.isVisible());
  EXPECT_EQ(form5.windowTitle(), "Paginor");
  EXPECT_EQ(form5.controls().Text2->text(), QString::fromStdString(paginorFolder()));
  EXPECT_EQ(form5.controls().Text3->text(), ".pdf");
  EXPECT_TRUE(form5.controls().Text3->isReadOnly());
  EXPECT_TRUE(inside().chosenPdfFolder().folder().isEmpty());
}

TEST_F(StartUpTest, PrinterListKeepsTheSystemOrderAndSelectsOnlyThePdfQueue) {
  const struct {
    std::vector<std::string> installed;
    QStringList entries;
    QString shown;
    int selected;
  } cases[] = {
      {{"Laser_Office", "PDF"}, {"Laser_Office", "PDF"}, "PDF", 1},
      {{"PDF", "Laser_Office"}, {"PDF", "Laser_Office"}, "PDF", 0},
      // Another instance of the queue, or another letter case, is not selected.
      {{"Laser_Office", "PDF/copy2"}, {"Laser_Office", "PDF/copy2"}, "Laser_Office", -1},
      {{"pdf", "Laser_Office"}, {"pdf", "Laser_Office"}, "pdf", -1},
      // Blank names never become entries.
      {{" ", "Laser_Office", ""}, {"Laser_Office"}, "Laser_Office", -1},
      {{}, {}, "", -1},
  };
  for (const auto& c : cases) {
    build(c.installed);
    const QString label = c.entries.join(',');
    EXPECT_EQ(items(list("List5")), c.entries) << label.toStdString();
    EXPECT_EQ(list("List5")->currentRow(), c.entries.isEmpty() ? -1 : 0);
    const auto* printer1 = find<QComboBox>("printer1");
    EXPECT_EQ(entriesOf(printer1), c.entries) << label.toStdString();
    EXPECT_EQ(printer1->currentText(), c.shown) << label.toStdString();
    EXPECT_EQ(printer1->currentIndex(), c.selected) << label.toStdString();
    // Whatever the printers, the program starts converting, one PDF per document.
    EXPECT_EQ(find<QRadioButton>("hecheng")->text(), "合成为一个PDF");
    EXPECT_TRUE(find<QRadioButton>("cadmulu")->isChecked());
    EXPECT_TRUE(find<QRadioButton>("cadmulu")->isEnabled());
    EXPECT_TRUE(find<QRadioButton>("onemulu")->isEnabled());
  }
}

}  // namespace
}  // namespace edorix::test
