#include "app/ui/frmabout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/captions.h"
#include "app/ui/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/languagesource.h"
#include "platform/ui/twips.h"

namespace edorix::app::ui {

using platform::ui::makeControl;
using platform::ui::px;

FrmAbout::FrmAbout(QWidget* mainWindow, const platform::ui::LanguageSource& language)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setModal(false);
  setFixedSize(px(5640), px(2550));
  setWindowTitle(QStringLiteral("关于 ") + platform::ui::applicationTitle());

  auto* picture = new QLabel(this);
  picture->setPixmap(windowIcon().pixmap(px(540), px(540)));
  platform::ui::placeTwips(picture, 240, 240, 540, 540);

  const AboutTexts texts = aboutTexts(true);
  for (const platform::ui::ControlRow& row : {
           platform::ui::ControlRow{"lblTitle", texts.title, 840, 480, 3885, 360},
           platform::ui::ControlRow{"lblDescription", texts.description, 840, 1080, 3885, 330},
           platform::ui::ControlRow{"lblDisclaimer", texts.disclaimer, 120, 1920, 3495, 345},
       })
    makeControl<QLabel>(this, row)->setWordWrap(true);

  // A grey line one pixel high across the box.
  auto* line1 = makeControl<QFrame>(this, {"Line1", nullptr, 0, 1680, 5400, 15});
  line1->setStyleSheet(QStringLiteral("background-color: #808080;"));

  auto* ok = makeControl<QPushButton>(this, {"cmdOK", "确定", 3720, 1920, 1740, 465});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Esc rejects and Enter accepts: either way the box goes and the next "关于"
  // builds it afresh.
  connect(this, &QDialog::finished, this, &QObject::deleteLater);

  if (!language.chinese()) applyEnglishCaptions(this, "frmAbout");
  platform::ui::centreOnScreen(this, mainWindow);
}

}  // namespace edorix::app::ui
