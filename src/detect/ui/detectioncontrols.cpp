#include "detect/ui/detectioncontrols.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/ui/twips.h"

namespace edorix::detect::ui {

void buildHiddenDetectionControls(QWidget* panel) {
  auto* command12 = new QPushButton(QStringLiteral("开始检测"), panel);
  command12->setObjectName(QStringLiteral("Command12"));
  platform::ui::placeTwips(command12, 3000, 6120, 1215, 375);
  auto* command13 = new QPushButton(QStringLiteral("Command13"), panel);
  command13->setObjectName(QStringLiteral("Command13"));
  platform::ui::placeTwips(command13, 4320, 6120, 1215, 375);
  auto* list9 = new QListWidget(panel);
  list9->setObjectName(QStringLiteral("List9"));
  platform::ui::placeTwips(list9, 120, 6600, 4575, 1200);
}

}  // namespace edorix::detect::ui
