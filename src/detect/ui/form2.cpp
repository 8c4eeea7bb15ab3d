#include "detect/ui/form2.h"

#include <QLabel>
#include <QPushButton>

#include "detect/xml_document.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace edorix::detect::ui {

using platform::ui::placeTwips;
using platform::ui::px;

namespace {

// Both look-ups of the window follow the pattern "//a001".
const ElementProbe kA001{"a001", "name"};

}  // namespace

Form2::Form2(QWidget* mainWindow, std::string metadataFile)
    : QWidget(mainWindow, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_metadataFile(std::move(metadataFile)) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Tabulon"));
  setFixedSize(px(14475), px(9210));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xe8));
  setPalette(background);

  m_label1 = new QLabel(this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_label1->setWordWrap(true);
  m_label1->setTextFormat(Qt::PlainText);
  placeTwips(m_label1, 120, 0, 4335, 5655);

  auto addButton = [this](const char* name, const char* caption, int left, int width,
                          void (Form2::*handler)()) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    placeTwips(button, left, 6000, width, 495);
    connect(button, &QPushButton::clicked, this, handler);
  };
  addButton("Command6", "读取a001节点name属性值", 0, 2295, &Form2::Command6_Click);
  addButton("Command5", "遍历所有节点", 2640, 1455, &Form2::Command5_Click);
  addButton("Command4", "a001节点值", 4200, 1215, &Form2::Command4_Click);
}

bool Form2::loaded(bool hasDocumentElement) {
  if (!hasDocumentElement)
    m_label1->setText(platform::ui::byLanguage(
        this, QStringLiteral("元数据文件不存在或格式不正确。"),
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
    m_label1->setText(
        platform::ui::byLanguage(this, QStringLiteral("没有带 name 属性的 a001 节点。"),
                                 QStringLiteral("No a001 element with a name attribute.")));
}

void Form2::Command4_Click() {
  const XmlDocument document = XmlDocument::load(m_metadataFile, kA001);
  if (!loaded(document.hasDocumentElement())) return;
  // The icon texts of the a001 elements are never shown, so only whether there
  // are any a001 elements at all is told.
  if (document.probedElements() == 0)
    m_label1->setText(platform::ui::byLanguage(this, QStringLiteral("没有 a001 节点。"),
                                               QStringLiteral("No a001 element.")));
}

}  // namespace edorix::detect::ui
