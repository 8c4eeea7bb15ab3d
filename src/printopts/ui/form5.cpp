#include "printopts/ui/form5.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "platform/ui/twips.h"
#include "printopts/outputmodes.h"
#include "printopts/ui/pickfolder.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;
using platform::ui::px;

Form5::Form5(QWidget* mainWindow, const QString& defaultFolder, ChosenPdfFolder& pdfFolder,
             platform::ui::Desktop& desktop)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_defaultFolder(defaultFolder),
      m_pdfFolder(pdfFolder),
      m_desktop(desktop) {
  setObjectName(QStringLiteral("Form5"));
  setModal(false);
  setWindowTitle(QStringLiteral("Paginor"));
  setFixedSize(px(6015), px(3000));

  m_ui.Frame1 = makeControl<QGroupBox>(this, {"Frame1", "文件名", 120, 120, 5775, 1335});
  m_ui.Label1 = makeControl<QLabel>(m_ui.Frame1, {"Label1", "合并的文件名", 120, 300, 1335, 255});
  m_ui.Text1 = makeControl<QLineEdit>(m_ui.Frame1, {"Text1", nullptr, 1440, 240, 3135, 315});
  m_ui.Text3 = makeControl<QLineEdit>(m_ui.Frame1, {"Text3", ".pdf", 4620, 240, 975, 315});
  m_ui.Text3->setReadOnly(true);
  m_ui.Label2 = makeControl<QLabel>(
      m_ui.Frame1,
      {"Label2", "默认的格式为：合并的文件+时间，也可以自己改动", 120, 720, 5535, 495});
  m_ui.Label2->setWordWrap(true);

  m_ui.Frame2 = makeControl<QGroupBox>(this, {"Frame2", "保存位置", 120, 1560, 5775, 735});
  m_ui.Text2 = makeControl<QLineEdit>(m_ui.Frame2, {"Text2", nullptr, 120, 300, 4335, 315});
  m_ui.Command1 = makeControl<QPushButton>(m_ui.Frame2, {"Command1", "更改", 4560, 255, 1095, 375});

  m_ui.Command3 = makeControl<QPushButton>(this, {"Command3", "恢复默认", 2640, 2400, 1455, 435});
  m_ui.Command2 = makeControl<QPushButton>(this, {"Command2", "确定", 4200, 2400, 1695, 435});
  // Enter in a text box means "确定", not a folder choice.
  for (QPushButton* button : {m_ui.Command1, m_ui.Command3}) button->setAutoDefault(false);
  m_ui.Command2->setDefault(true);

  connect(m_ui.Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
  connect(m_ui.Command3, &QPushButton::clicked, this, &Form5::Command3_Click);
  connect(m_ui.Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
}

std::string Form5::mergedFilePath() const {
  return platform::ui::fileNameBytes(m_ui.Text2->text() + m_ui.Text1->text() + m_ui.Text3->text());
}

void Form5::setDefaultFolder() { m_ui.Text2->setText(m_defaultFolder); }

void Form5::setDefaultTexts() {
  m_ui.Text1->setText(QString::fromStdString(defaultMergedFileName()));
  setDefaultFolder();
}

void Form5::showCentred() {
  platform::ui::centreOnScreen(this, parentWidget());
  show();
  raise();
  activateWindow();
}

void Form5::Command1_Click() {
  // The dialog's own prompt is always the Chinese one.
  m_desktop.message(this, m_pdfFolder.PickFolder(this, QStringLiteral("请选择PDF文件存放目录")));
  m_ui.Text2->setText(
      platform::ui::fileNameText(mergedFileFolder(platform::ui::fileNameBytes(m_pdfFolder.folder()),
                                                  platform::ui::fileNameBytes(m_defaultFolder))));
}

void Form5::Command3_Click() { setDefaultTexts(); }

void Form5::Command2_Click() { hide(); }

}  // namespace edorix::printopts::ui
