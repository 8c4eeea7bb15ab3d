#include "printopts/ui/optionpanel.h"

#include <QLabel>
#include <QListWidget>

#include "platform/ui/twips.h"

namespace edorix::printopts::ui {

void buildOptionPanel(QWidget* panel) {
  auto* list3 = new QListWidget(panel);
  list3->setObjectName(QStringLiteral("List3"));
  platform::ui::placeTwips(list3, 8400, 600, 2000, 2400);
  auto* list4 = new QListWidget(panel);
  list4->setObjectName(QStringLiteral("List4"));
  platform::ui::placeTwips(list4, 10800, 600, 2000, 2400);
  auto* label1 = new QLabel(QStringLiteral("选择要打印的工作表，不选默认工作表全部打印"), panel);
  label1->setObjectName(QStringLiteral("Label1"));
  platform::ui::placeTwips(label1, 8400, 120, 4400, 375);
}

}  // namespace edorix::printopts::ui
