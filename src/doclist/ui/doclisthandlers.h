#pragma once

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace edorix::platform::ui {
class Desktop;
}
namespace edorix::platform::office {
class AutomationFactory;
}

namespace edorix::doclist::ui {

class DocumentListBox;

// The event handlers of the document list: every way of adding documents, the
// routine `geshifile` that ends each addition, and list editing.
class DocListHandlers : public QObject {
  Q_OBJECT
 public:
  // Finds its controls below `form` by name and connects their events; workbooks
  // are opened for the user through `automation`.
  DocListHandlers(QWidget* form, platform::ui::Desktop& desktop,
                  platform::office::AutomationFactory& automation);

  // Ends every addition: hides the hint, applies the type filter, removes
  // duplicate worksheet names and runs the detection pass (`Command12`).
  void geshifile();

  void addfile_Click();
  void addfolder_Click();
  // The drop handler of `List2`: `paths` in the order of the drag source.
  void List2_OLEDragDrop(const QStringList& paths);
  void Command11_Click();
  void clear_Click();
  void Command8_Click();
  void Command9_Click();
  void List2_Click();
  // Opens the selected workbook in a visible spreadsheet window for the user.
  void List2_DblClick();
  void Dir1_Change();

 private:
  std::vector<std::string> entries() const;
  void appendEntries(const std::vector<std::string>& list, std::size_t from);
  void replaceEntries(const std::vector<std::string>& list);
  void writeSelectionCount();

  QWidget* m_form;
  platform::ui::Desktop& m_desktop;
  platform::office::AutomationFactory& m_automation;
  DocumentListBox* m_list2;
  QListWidget* m_list8;
  QListWidget* m_list3;
  QListWidget* m_list4;
  QLabel* m_text7;
  QLineEdit* m_text6;
  QLineEdit* m_text1;
  QCheckBox* m_efile;
  QCheckBox* m_wfile;
  QPushButton* m_command12;
};

}  // namespace edorix::doclist::ui
