#include "printopts/ui/pagesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/ui/controls.h"
#include "printopts/pagesetup.h"

namespace edorix::printopts::ui {
namespace {

using platform::ui::makeControl;

// A combo box with free text: what is typed stays its text and never joins the list.
QComboBox* makeFreeTextCombo(QWidget* parent, const platform::ui::ControlRow& row) {
  auto* box = makeControl<QComboBox>(parent, row);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

// Appends `texts` to `box` without selecting an entry; the box then shows `shown`.
template <class Texts>
void appendKeepingText(QComboBox* box, const Texts& texts, const QString& shown) {
  for (const char* text : texts) box->addItem(QString::fromUtf8(text));
  box->setCurrentIndex(-1);
  box->setEditText(shown);
}

}  // namespace

PageSetupControls buildPageSetupControls(QWidget* panel) {
  PageSetupControls ui{};
  ui.Frame2 = makeControl<QGroupBox>(panel, {"Frame2", nullptr, 12000, 120, 3495, 1575});
  ui.Label2 = makeControl<QLabel>(ui.Frame2, {"Label2", "纸张大小：", 120, 240, 975, 255});
  ui.papersize = makeFreeTextCombo(ui.Frame2, {"papersize", nullptr, 1080, 195, 1095, 315});
  ui.papersize->setEditText(QString::fromUtf8(kStartPaperText));
  ui.Label3 = makeControl<QLabel>(ui.Frame2, {"Label3", "纸张方向：", 120, 600, 975, 255});
  ui.fangxiang = makeFreeTextCombo(ui.Frame2, {"fangxiang", nullptr, 1080, 555, 1095, 315});
  ui.Check2 = makeControl<QCheckBox>(ui.Frame2, {"Check2", "调整为一页宽", 120, 960, 3255, 255});
  ui.Check4 =
      makeControl<QCheckBox>(ui.Frame2, {"Check4", "调整为一页宽；一页高", 120, 1200, 3255, 255});

  ui.Frame13 = makeControl<QGroupBox>(panel, {"Frame13", "Excel 区域", 12000, 1800, 3495, 615});
  ui.Option1 = makeControl<QRadioButton>(ui.Frame13, {"Option1", "自动", 120, 240, 975, 255});
  ui.Option2 = makeControl<QRadioButton>(ui.Frame13, {"Option2", "全部", 1200, 240, 975, 255});
  ui.Option3 = makeControl<QRadioButton>(ui.Frame13, {"Option3", "打印区域", 2280, 240, 1095, 255});
  platform::ui::makeOptionGroup(ui.Frame13, {ui.Option1, ui.Option2, ui.Option3});
  return ui;
}

void fillPaperLists(const PageSetupControls& controls) {
  appendKeepingText(controls.papersize, kPaperTexts, controls.papersize->currentText());
  appendKeepingText(controls.fangxiang, kOrientationTexts,
                    QString::fromUtf8(kOrientationTexts.front()));
}

}  // namespace edorix::printopts::ui
