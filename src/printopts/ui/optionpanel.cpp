#include "printopts/ui/optionpanel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "doclist/typefilter.h"
#include "platform/ui/controls.h"
#include "platform/ui/filenames.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;

namespace {

QTimer* makeTimer(QObject* parent, const char* name, int intervalMs) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(intervalMs);
  timer->setTimerType(Qt::PreciseTimer);
  return timer;
}

}  // namespace

OptionPanelControls buildOptionPanel(QWidget* panel) {
  return {
      .List3 = makeControl<QListWidget>(panel, {"List3", nullptr, 8400, 600, 2000, 2400}),
      .List4 = makeControl<QListWidget>(panel, {"List4", nullptr, 10800, 600, 2000, 2400}),
      .Label1 = makeControl<QLabel>(
          panel, {"Label1", "选择要打印的工作表，不选默认工作表全部打印", 8400, 120, 4400, 375}),
      .Command4 = makeControl<QPushButton>(panel, {"Command4", "Command4", 5400, 5040, 1215, 375}),
      .Command6 = makeControl<QPushButton>(panel, {"Command6", "Command6", 6720, 5040, 1215, 375}),
      .Timer1 = makeTimer(panel, "Timer1", 1000),
  };
}

void dedupeWorksheetNames(const OptionPanelControls& panel) {
  QListWidget* list3 = panel.List3;
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(list3->count()));
  for (int i = 0; i < list3->count(); ++i)
    names.push_back(platform::ui::fileNameBytes(list3->item(i)->text()));
  list3->clear();
  for (const std::string& name : doclist::dedupeWithMarker(std::move(names)))
    list3->addItem(platform::ui::fileNameText(name));
}

void clearWorksheetLists(const OptionPanelControls& panel) {
  panel.List3->clear();
  panel.List4->clear();
}

}  // namespace edorix::printopts::ui
