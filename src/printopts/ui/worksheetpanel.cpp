#include "printopts/ui/worksheetpanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/ui/controls.h"
#include "printopts/worksheets.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;

WorksheetControls buildWorksheetControls(QWidget* panel, QWidget* frame2) {
  WorksheetControls ui{};
  ui.sstab1 = makeControl<QTabWidget>(panel, {"sstab1", nullptr, 15720, 600, 5295, 4215});
  auto* byPosition = new QWidget;
  auto* byName = new QWidget;
  auto* notes = new QWidget;
  ui.sstab1->addTab(byPosition, QStringLiteral("按表顺序打印"));
  ui.sstab1->addTab(byName, QStringLiteral("按表名打印"));
  ui.sstab1->addTab(notes, QStringLiteral("说明"));

  ui.Frame10 = makeControl<QGroupBox>(byPosition, {"Frame10", "工作表选择", 120, 120, 4935, 3495});
  ui.sheet000 = makeControl<QListWidget>(ui.Frame10, {"sheet000", nullptr, 120, 240, 2415, 3135});
  // A checked entry is a chosen position; the current entry is only the cursor.
  ui.sheet000->setSelectionMode(QAbstractItemView::NoSelection);
  ui.Frame7 = makeControl<QGroupBox>(ui.Frame10, {"Frame7", "选择工作表", 2640, 240, 2175, 615});
  ui.allsheet = makeControl<QRadioButton>(ui.Frame7, {"allsheet", "全部", 120, 240, 855, 255});
  ui.partsheet = makeControl<QRadioButton>(ui.Frame7, {"partsheet", "部分", 1080, 240, 855, 255});
  platform::ui::makeOptionGroup(ui.Frame7, {ui.allsheet, ui.partsheet});
  ui.allselect = makeControl<QPushButton>(ui.Frame10, {"allselect", "全选", 2640, 960, 975, 375});
  ui.notallselect =
      makeControl<QPushButton>(ui.Frame10, {"notallselect", "全不选", 3720, 960, 975, 375});

  ui.Frame5 = makeControl<QGroupBox>(byName, {"Frame5", "工作表选择", 120, 120, 4935, 3495});
  ui.List3 = makeControl<QListWidget>(ui.Frame5, {"List3", nullptr, 120, 240, 1815, 2535});
  ui.List3->setSelectionMode(QAbstractItemView::MultiSelection);
  ui.List4 = makeControl<QListWidget>(ui.Frame5, {"List4", nullptr, 2760, 240, 1815, 2535});
  ui.List4->setSelectionMode(QAbstractItemView::SingleSelection);
  ui.cmdadd3 = makeControl<QPushButton>(ui.Frame5, {"cmdadd3", ">", 2040, 480, 615, 375});
  ui.cmdAddAll3 = makeControl<QPushButton>(ui.Frame5, {"cmdAddAll3", ">>", 2040, 960, 615, 375});
  ui.cmddel3 = makeControl<QPushButton>(ui.Frame5, {"cmddel3", "<", 2040, 1440, 615, 375});
  ui.cmdDelAll3 = makeControl<QPushButton>(ui.Frame5, {"cmdDelAll3", "<<", 2040, 1920, 615, 375});
  ui.rechoose = makeControl<QPushButton>(
      ui.Frame5, {"rechoose", "重新选择(默认是设置的工作表名)", 120, 2880, 4455, 375});

  ui.Check1 = makeControl<QCheckBox>(frame2, {"Check1", "按工作表名选择", 2280, 240, 1095, 255});
  ui.Check3 = makeControl<QCheckBox>(panel, {"Check3", nullptr, 12000, 2520, 1095, 255});
  ui.Command5 = makeControl<QPushButton>(panel, {"Command5", nullptr, 12000, 2880, 975, 375});
  ui.Command1 = makeControl<QPushButton>(panel, {"Command1", nullptr, 13080, 2880, 975, 375});
  return ui;
}

void fillSheetPositions(const WorksheetControls& controls) {
  QListWidget* list = controls.sheet000;
  for (int i = 0; i < kSheetPositions; ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(sheetPositionText(i)), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  list->setCurrentRow(0);
}

}  // namespace edorix::printopts::ui
