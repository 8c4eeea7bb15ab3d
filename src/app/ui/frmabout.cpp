#include "app/ui/frmabout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/captions.h"
#include "app/ui/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/twips.h"

namespace edorix::app::ui {

using platform::ui::placeTwips;
using platform::ui::px;

FrmAbout::FrmAbout(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setModal(false);
  setFixedSize(px(5640), px(2550));
  setWindowTitle(QStringLiteral("关于 ") + platform::ui::applicationTitle());

  auto* picture = new QLabel(this);
  picture->setPixmap(windowIcon().pixmap(px(540), px(540)));
  placeTwips(picture, 240, 240, 540, 540);

  const AboutTexts texts = aboutTexts(true);
  auto addLabel = [this](const char* name, const char* text, int l, int t, int w, int h) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    placeTwips(label, l, t, w, h);
  };
  addLabel("lblTitle", texts.title, 840, 480, 3885, 360);
  addLabel("lblDescription", texts.description, 840, 1080, 3885, 330);
  addLabel("lblDisclaimer", texts.disclaimer, 120, 1920, 3495, 345);

  auto* line1 = new QFrame(this);
  line1->setObjectName(QStringLiteral("Line1"));
  line1->setStyleSheet(QStringLiteral("background-color: #808080;"));
  line1->setGeometry(0, px(1680), px(5400), 1);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  placeTwips(ok, 3720, 1920, 1740, 465);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // Esc rejects and Enter accepts: either way the box goes and the next "关于"
  // builds it afresh.
  connect(this, &QDialog::finished, this, &QObject::deleteLater);

  if (!platform::ui::chineseSelected(mainWindow)) applyEnglishCaptions(this, "frmAbout");
}

}  // namespace edorix::app::ui
