#include "printopts/ui/optionpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui/filenames.h"
#include "printopts/worksheets.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;

OptionPanelControls buildOptionPanel(QWidget* panel) {
  OptionPanelControls ui{};
  ui.printers = buildPrinterControls(panel);
  ui.output = buildOutputControls(panel);
  ui.pageSetup = buildPageSetupControls(panel);
  ui.worksheets = buildWorksheetControls(panel, ui.pageSetup.Frame2);
  ui.Label1 = makeControl<QLabel>(
      panel, {"Label1", "选择要打印的工作表，不选默认工作表全部打印", 15720, 120, 5295, 375});
  ui.Command2 =
      makeControl<QPushButton>(panel, {"Command2", "开始打印/转换", 8400, 3000, 1575, 495});
  ui.Command10 = makeControl<QPushButton>(panel, {"Command10", "查看结果", 10080, 3000, 1215, 495});
  ui.Command3 = makeControl<QPushButton>(panel, {"Command3", nullptr, 12000, 3360, 975, 375});
  ui.Command4 = makeControl<QPushButton>(panel, {"Command4", nullptr, 13080, 3360, 975, 375});
  ui.Command6 = makeControl<QPushButton>(panel, {"Command6", nullptr, 14160, 3360, 975, 375});
  ui.List1 = makeControl<QListWidget>(panel, {"List1", nullptr, 10080, 3600, 1695, 1215});
  ui.Text2 = makeControl<QLineEdit>(panel, {"Text2", nullptr, 12000, 3840, 1575, 285});
  ui.Text3 = makeControl<QLineEdit>(panel, {"Text3", nullptr, 12000, 4200, 1575, 285});
  ui.Timer1 = new QTimer(panel);
  ui.Timer1->setObjectName(QStringLiteral("Timer1"));
  ui.Timer1->setInterval(1000);
  // A countdown must not tick early.
  ui.Timer1->setTimerType(Qt::PreciseTimer);
  return ui;
}

void dedupeWorksheetNames(const OptionPanelControls& panel) {
  QListWidget* list3 = panel.worksheets.List3;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(list3->count()));
  for (int i = 0; i < list3->count(); ++i)
    names.push_back(platform::ui::fileNameBytes(list3->item(i)->text()));
  list3->clear();
  for (const std::string& name : dedupeWithMarker(std::move(names)))
    list3->addItem(platform::ui::fileNameText(name));
}

void clearWorksheetLists(const OptionPanelControls& panel) {
  panel.worksheets.List3->clear();
  panel.worksheets.List4->clear();
}

}  // namespace edorix::printopts::ui
