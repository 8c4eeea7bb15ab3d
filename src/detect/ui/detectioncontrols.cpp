#include "detect/ui/detectioncontrols.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/ui/controls.h"

namespace edorix::detect::ui {

using platform::ui::makeControl;

DetectionControls buildHiddenDetectionControls(QWidget* panel) {
  return {
      .Command12 =
          makeControl<QPushButton>(panel, {"Command12", "开始检测", 3000, 6120, 1215, 375}),
      .Command13 =
          makeControl<QPushButton>(panel, {"Command13", "Command13", 4320, 6120, 1215, 375}),
      .List9 = makeControl<QListWidget>(panel, {"List9", nullptr, 120, 6600, 4575, 1200}),
  };
}

}  // namespace edorix::detect::ui
