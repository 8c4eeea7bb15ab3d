#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "printopts/ui/worksheetpanel.h"

class QListWidget;
class QPushButton;
class QWidget;

namespace edorix::platform::ui {
class Desktop;
class LanguageSource;
}  // namespace edorix::platform::ui
namespace edorix::platform::office {
class AutomationFactory;
}

namespace edorix::printopts::ui {

// The event handlers of the worksheet selection. The sheet names come from the
// first entry of the document list, the first document.
class WorksheetHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on `controls`, the document list `List2` and the job's start button
  // `Command2`, and connects their events; workbooks are chosen through `desktop`
  // and read through `automation`; messages follow `language`. All must outlive
  // the handlers.
  WorksheetHandlers(const WorksheetControls& controls, QListWidget* List2, QPushButton* Command2,
                    platform::ui::Desktop& desktop, platform::office::AutomationFactory& automation,
                    const platform::ui::LanguageSource& language);

  // The sheet listing: without a first document that names a folder, a message
  // and nothing else; otherwise `List3` gets every sheet of it (chart sheets
  // included), `List4` is emptied and the start button enabled.
  void Command5_Click();
  void Check3_Click();
  // The worksheet relisting: both lists emptied, then without a first document a
  // message; otherwise `List3` gets the worksheets only. The start button stays.
  void rechoose_Click();
  // The mode switch: checked shows the names and lists them afresh; unchecked
  // shows the positions and keeps the names.
  void Check1_Click();
  // The choice of workbooks: the document list becomes the chosen files (no type
  // filter, no detection) and the sheet listing runs.
  void Command1_Click();
  // Move the selected names (also a double-click in `List3`); duplicates allowed.
  void cmdadd3_Click();
  // Move every name that `List4` does not hold yet.
  void cmdAddAll3_Click();
  // Remove the selected chosen name, if any.
  void cmddel3_Click();
  // Remove every chosen name.
  void cmdDelAll3_Click();
  // Every position printed: the position controls disabled.
  void allsheet_Click();
  // The checked positions printed: the position controls enabled.
  void partsheet_Click();
  // Every position checked, the first one current.
  void allselect_Click();
  // Every position unchecked; the current one stays.
  void notallselect_Click();

 private:
  QWidget* owner() const;
  QString firstDocument() const;
  void fillNames(const std::vector<std::string>& names);
  void enablePositions(bool enabled);

  WorksheetControls m_ui;
  QListWidget* m_List2;
  QPushButton* m_Command2;
  platform::ui::Desktop& m_desktop;
  platform::office::AutomationFactory& m_automation;
  const platform::ui::LanguageSource& m_language;
};

}  // namespace edorix::printopts::ui
