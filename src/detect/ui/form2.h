#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace edorix::platform::ui {
class LanguageSource;
}

namespace edorix::detect::ui {

// The XML node inspection window: lists the top-level nodes of the MetadataFile
// and probes it for a001 elements. It reads the file on its own and touches
// neither the metadata list nor the results. It opens centred on the screen.
class Form2 : public QWidget {
  Q_OBJECT
 public:
  // A window owned by `mainWindow`, reading `metadataFile` at every press; its notes
  // follow `language`, which must outlive the window.
  Form2(QWidget* mainWindow, std::string metadataFile,
        const platform::ui::LanguageSource& language);

  void Command5_Click();  // "遍历所有节点"
  void Command6_Click();  // "读取a001节点name属性值"
  void Command4_Click();  // "a001节点值"

 private:
  // Shows the short note on a file without a document element; false then.
  bool loaded(bool hasDocumentElement);

  std::string m_metadataFile;
  const platform::ui::LanguageSource& m_language;
  QLabel* m_label1;
};

}  // namespace edorix::detect::ui
