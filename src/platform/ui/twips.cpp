#include "platform/ui/twips.h"

#include <QWidget>

namespace edorix::platform::ui {

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(px(left), px(top), px(width), px(height));
}

}  // namespace edorix::platform::ui
