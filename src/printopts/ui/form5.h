#pragma once

#include <QDialog>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace edorix::platform::ui {
class Desktop;
}

namespace edorix::printopts::ui {

class ChosenPdfFolder;

// The controls of Form5; their object names are the names the tests and edorix-scan
// use.
struct Form5Controls {
  QGroupBox* Frame1;  // "文件名"
  QLabel* Label1;
  QLineEdit* Text1;  // the merged file's name without extension
  QLineEdit* Text3;  // the extension, ".pdf", not editable
  QLabel* Label2;
  QGroupBox* Frame2;      // "保存位置"
  QLineEdit* Text2;       // the merged file's folder, ending in "/"
  QPushButton* Command1;  // "更改"
  QPushButton* Command3;  // "恢复默认"
  QPushButton* Command2;  // "确定"
};

// The merged-file dialog "Paginor": the name and the folder of the file a merge
// writes. Modeless and centred on the screen; it stays loaded for the whole run,
// and hiding it, by "确定", Esc or its close box, keeps both texts as they are.
class Form5 : public QDialog {
  Q_OBJECT
 public:
  // `defaultFolder` (~/paginor/ for the user) is the folder "恢复默认" restores;
  // folders are chosen through `pdfFolder` and the chosen one shown through
  // `desktop`. Both must outlive the dialog.
  Form5(QWidget* mainWindow, const QString& defaultFolder, ChosenPdfFolder& pdfFolder,
        platform::ui::Desktop& desktop);

  const Form5Controls& controls() const { return m_ui; }
  // Where a merge copies the merged file: `Text2`, `Text1` and `Text3` joined, as the
  // file system's bytes.
  std::string mergedFilePath() const;
  // The folder "恢复默认" restores.
  const QString& defaultFolder() const { return m_defaultFolder; }

  // `Text2` := the default folder.
  void setDefaultFolder();
  // `Text1` := "Merlox-" followed by a fresh merge stamp; `Text2` := the default
  // folder. Whatever was typed into them is lost.
  void setDefaultTexts();
  // Shows the dialog, without blocking, centred on the screen.
  void showCentred();

  // Folder choice for the merged file: the chooser, a message with the chosen PDF
  // folder, then `Text2` from that folder.
  void Command1_Click();
  void Command3_Click();
  void Command2_Click();

 private:
  Form5Controls m_ui{};
  QString m_defaultFolder;
  ChosenPdfFolder& m_pdfFolder;
  platform::ui::Desktop& m_desktop;
};

}  // namespace edorix::printopts::ui
