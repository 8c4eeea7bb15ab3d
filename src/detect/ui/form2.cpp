#include "detect/ui/form2.h"

#include <QLabel>
#include <QPushButton>

#include "detect/xml_document.h"
#include "platform/ui/controls.h"
#include "platform/ui/languagesource.h"
#include "platform/ui/twips.h"

namespace edorix::detect::ui {

using platform::ui::makeControl;
using platform::ui::px;

namespace {

// Both look-ups of the window follow the pattern "//a001".
const ElementProbe kA001{"a001", "name"};

}  // namespace

Form2::Form2(QWidget* mainWindow, std::string metadataFile,
             const platform::ui::LanguageSource& language)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_metadataFile(std::move(metadataFile)),
      m_language(language) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Tabulon"));
  setFixedSize(px(14475), px(9210));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xe8));
  setPalette(background);

  m_label1 = makeControl<QLabel>(this, {"Label1", nullptr, 120, 0, 4335, 5655});
  m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_label1->setWordWrap(true);
  m_label1->setTextFormat(Qt::PlainText);

  struct Button {
    platform::ui::ControlRow row;
    void (Form2::*handler)();
  };
  const Button buttons[] = {
      {{"Command6", "读取a001节点name属性值", 0, 6000, 2295, 495}, &Form2::Command6_Click},
      {{"Command5", "遍历所有节点", 2640, 6000, 1455, 495}, &Form2::Command5_Click},
      {{"Command4", "a001节点值", 4200, 6000, 1215, 495}, &Form2::Command4_Click},
  };
  for (const Button& button : buttons)
    connect(makeControl<QPushButton>(this, button.row), &QPushButton::clicked, this,
            button.handler);

  platform::ui::centreOnScreen(this, mainWindow);
}

bool Form2::loaded(bool hasDocumentElement) {
  if (!hasDocumentElement)
    m_label1->setText(
        m_language.pick(QStringLiteral("元数据文件不存在或格式不正确。"),
                        QStringLiteral("The metadata file is missing or not well-formed.")));
  return hasDocumentElement;
}

void Form2::Command5_Click() {
  const XmlDocument document = XmlDocument::load(m_metadataFile);
  if (!loaded(document.hasDocumentElement())) return;
  QString text;
  for (const XmlNode& node : document.childNodes())
    text += QString::fromStdString(node.name + ":" + node.text) + QStringLiteral("\r\n");
  m_label1->setText(text);
}

void Form2::Command6_Click() {
  const XmlDocument document = XmlDocument::load(m_metadataFile, kA001);
  if (!loaded(document.hasDocumentElement())) return;
  if (const auto& name = document.probedAttribute())
    m_label1->setText(QString::fromStdString(*name));
  else
    m_label1->setText(m_language.pick(QStringLiteral("没有带 name 属性的 a001 节点。"),
                                      QStringLiteral("No a001 element with a name attribute.")));
}

void Form2::Command4_Click() {
  const XmlDocument document = XmlDocument::load(m_metadataFile, kA001);
  if (!loaded(document.hasDocumentElement())) return;
  // The icon texts of the a001 elements are never shown, so only whether there
  // are any a001 elements at all is told.
  if (document.probedElements() == 0)
    m_label1->setText(
        m_language.pick(QStringLiteral("没有 a001 节点。"), QStringLiteral("No a001 element.")));
}

}  // namespace edorix::detect::ui
