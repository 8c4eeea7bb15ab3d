#include "platform/ui/controls.h"

#include <QRadioButton>

namespace edorix::platform::ui {

QWidget* mainWindowOf(const QWidget* widget) {
  auto* top = const_cast<QWidget*>(widget);
  while (top->parentWidget()) top = top->parentWidget();
  return top;
}

bool chineseSelected(const QWidget* anyControl) {
  return control<QRadioButton>(mainWindowOf(anyControl), "chi")->isChecked();
}

QString byLanguage(const QWidget* anyControl, const QString& chinese, const QString& english) {
  return chineseSelected(anyControl) ? chinese : english;
}

}  // namespace edorix::platform::ui
