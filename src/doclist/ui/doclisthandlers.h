#pragma once

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

#include "doclist/ui/documentframe.h"

namespace edorix::platform::ui {
class Desktop;
class LanguageSource;
}  // namespace edorix::platform::ui
namespace edorix::platform::office {
class AutomationFactory;
}

namespace edorix::doclist::ui {

// The event handlers of the document list: every way of adding documents, the
// routine `geshifile` that ends each addition, and list editing. What other panels
// do at these moments (de-duplicating the worksheet names, the detection run,
// emptying the worksheet lists) they are told by the signals below, which the
// main window connects.
class DocListHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on the controls of frame `h` and of the hidden panel and connects their
  // events; dialogs are shown and workbooks opened for the user through `desktop`
  // and `automation`, two-version messages follow `language`. All four must
  // outlive the handlers.
  DocListHandlers(const DocumentFrameControls& h, const HiddenDocumentControls& hidden,
                  platform::ui::Desktop& desktop, platform::office::AutomationFactory& automation,
                  const platform::ui::LanguageSource& language);

  // Ends every addition: hides the hint, applies the type filter, has the
  // worksheet names de-duplicated and hands over to the detection run.
  void geshifile();

  void addfile_Click();
  void addfolder_Click();
  // The drop handler of `List2`: `paths` in the order of the drag source.
  void List2_OLEDragDrop(const QStringList& paths);
  void Command11_Click();
  // Empties the document list and has the worksheet lists emptied; the results
  // and their selected row stay as they are.
  void clear_Click();
  void Command8_Click();
  void Command9_Click();
  void List2_Click();
  // Opens the selected workbook in a visible spreadsheet window for the user.
  void List2_DblClick();
  void Dir1_Change();

 signals:
  // geshifile's type filter has run; the worksheet names are de-duplicated now.
  void typeFilterApplied();
  // geshifile's last step: the detection run (the click of `Command12`), which has
  // ended when the emission returns.
  void additionDone();
  // clear has emptied the document list; the worksheet lists are emptied now.
  void cleared();

 private:
  QWidget* owner() const;
  std::vector<std::string> entries() const;
  void appendEntries(const std::vector<std::string>& list, std::size_t from);
  void replaceEntries(const std::vector<std::string>& list);
  void writeSelectionCount();

  DocumentFrameControls m_h;
  HiddenDocumentControls m_hidden;
  platform::ui::Desktop& m_desktop;
  platform::office::AutomationFactory& m_automation;
  const platform::ui::LanguageSource& m_language;
  // While clear empties the list: losing its entries is no click on it.
  bool m_clearing = false;
};

}  // namespace edorix::doclist::ui
