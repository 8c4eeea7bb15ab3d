// The worksheet selection on the recording office: the sheet listing and its
// triggers, the relisting, the mode switch, the choice of workbooks, the moves and
// the positions.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "support/form_fixture.h"

namespace edorix::test {
namespace {

using Calls = std::vector<std::string>;

class WorksheetPanelTest : public FormTest {
 protected:
  WorksheetPanelTest() { office().addWorkbook("/d/book.xlsx", {{"Chart1", "Sheet1", "数据"}}); }

  void setDocuments(const QStringList& paths) const {
    list("List2")->clear();
    list("List2")->addItems(paths);
  }
  void setNames(const char* name, const QStringList& names) const {
    list(name)->clear();
    list(name)->addItems(names);
  }
  // Selects entries of List3 as clicks would, each click toggling one entry.
  void toggle(int row) const {
    QListWidgetItem* item = list("List3")->item(row);
    item->setSelected(!item->isSelected());
  }
  QList<int> selectedRows(const char* name) const {
    QList<int> rows;
    for (int i = 0; i < list(name)->count(); ++i)
      if (list(name)->item(i)->isSelected()) rows << i;
    return rows;
  }
  // A button of the panel; Form5 has buttons of the same names.
  QPushButton* panelButton(const char* name) const {
    return inside().hiddenPanel()->findChild<QPushButton*>(name);
  }
  QPushButton* command2() const { return panelButton("Command2"); }
};

TEST_F(WorksheetPanelTest, SheetListingWithoutAFirstDocumentNamingAFolderOnlyTellsSo) {
  const struct {
    QStringList documents;
    bool english;
    const char* message;
  } cases[] = {
      {{}, false, "没有选择文件,请重新选择"},
      {{"book.xlsx"}, false, "没有选择文件,请重新选择"},
      {{}, true, "Please select file"},
  };
  for (const auto& c : cases) {
    build({});
    if (c.english) click("eng");
    setDocuments(c.documents);
    setNames("List3", {"kept"});
    setNames("List4", {"kept too"});
    command2()->setEnabled(false);
    click("Command5");
    EXPECT_EQ(desktop().messages, QStringList({c.message}));
    EXPECT_EQ(items(list("List3")), QStringList({"kept"}));
    EXPECT_EQ(items(list("List4")), QStringList({"kept too"}));
    EXPECT_FALSE(command2()->isEnabled());
    EXPECT_TRUE(office().calls().empty());
  }
}

TEST_F(WorksheetPanelTest, SheetListingReadsEverySheetOfTheFirstDocument) {
  setDocuments({"/d/book.xlsx", "/d/other.xlsx"});
  setNames("List4", {"old"});
  command2()->setEnabled(false);
  click("Command5");
  EXPECT_EQ(items(list("List3")), QStringList({"Chart1", "Sheet1", "数据"}));
  EXPECT_EQ(list("List4")->count(), 0);
  EXPECT_TRUE(command2()->isEnabled());
  EXPECT_EQ(
      office().calls(),
      Calls({"create excel.application", "Workbooks.Open /d/book.xlsx updatelinks=false",
             "Excel.Visible=false", "Sheets.Count", "Sheets(1)", "Sheets(1).Name", "Sheets(2)",
             "Sheets(2).Name", "Sheets(3)", "Sheets(3).Name", "Close false", "Excel.Quit"}));
  EXPECT_TRUE(desktop().messages.isEmpty());

  // A workbook that does not open lists nothing, silently, and still enables the start.
  setDocuments({"/d/missing.xlsx"});
  command2()->setEnabled(false);
  find<QCheckBox>("Check3")->setChecked(true);  // Check3 lists too
  EXPECT_EQ(list("List3")->count(), 0);
  EXPECT_TRUE(command2()->isEnabled());
  EXPECT_TRUE(desktop().messages.isEmpty());
}

TEST_F(WorksheetPanelTest, RelistingReadsWorksheetsAndLeavesTheStartButton) {
  setNames("List3", {"old"});
  setNames("List4", {"old"});
  click("rechoose");
  EXPECT_EQ(desktop().messages, QStringList({"没有选择文件,请重新选择"}));
  EXPECT_EQ(list("List3")->count(), 0);  // emptied before the test
  EXPECT_EQ(list("List4")->count(), 0);
  click("eng");
  click("rechoose");
  EXPECT_EQ(desktop().messages.last(), "No select file,Please select file again");

  setDocuments({"/d/book.xlsx"});
  command2()->setEnabled(false);
  click("rechoose");
  EXPECT_EQ(items(list("List3")), QStringList({"Chart1", "Sheet1", "数据"}));
  EXPECT_FALSE(command2()->isEnabled());
  const Calls& calls = office().calls();
  EXPECT_EQ(calls.at(1), "Workbooks.Open /d/book.xlsx");
  EXPECT_EQ(calls.at(3), "Worksheets.Count");
  EXPECT_EQ(calls.back(), "Excel.Quit");
  EXPECT_TRUE(office().callsStartingWith("Close").empty());
}

TEST_F(WorksheetPanelTest, ModeSwitchShowsNamesAndListsThemAfreshOrShowsPositions) {
  setDocuments({"/d/book.xlsx"});
  setNames("List4", {"old"});
  QCheckBox* check1 = find<QCheckBox>("Check1");
  check1->click();
  EXPECT_FALSE(find("Frame5")->isHidden());
  EXPECT_TRUE(find("Frame10")->isHidden());
  EXPECT_EQ(items(list("List3")), QStringList({"Chart1", "Sheet1", "数据"}));
  EXPECT_EQ(list("List4")->count(), 0);

  list("List3")->item(1)->setSelected(true);
  click("cmdadd3");
  check1->setChecked(false);  // from code, as a click
  EXPECT_TRUE(find("Frame5")->isHidden());
  EXPECT_FALSE(find("Frame10")->isHidden());
  EXPECT_EQ(list("List3")->count(), 3);
  EXPECT_EQ(items(list("List4")), QStringList({"Sheet1"}));
}

TEST_F(WorksheetPanelTest, ChoiceOfWorkbooksReplacesTheDocumentListWithoutDetection) {
  setDocuments({"/d/earlier.docx"});
  list("List8")->addItem("earlier row");
  const QString count = find<QLineEdit>("Text6")->text();
  desktop().setNextFiles({"/book.xlsx", "/d/book.xlsx"});
  panelButton("Command1")->click();
  EXPECT_EQ(desktop().lastDescription, "EXCEL文件（*.xls)");
  EXPECT_EQ(desktop().lastPatterns, QStringList({"*.xls", "*.xls?"}));
  EXPECT_EQ(items(list("List2")), QStringList({"/book.xlsx", "/d/book.xlsx"}));
  EXPECT_EQ(items(list("List8")), QStringList({"earlier row"}));
  EXPECT_EQ(find<QLineEdit>("Text6")->text(), count);
  // The first workbook could not be read: the listing ran and found nothing.
  EXPECT_EQ(office().callsStartingWith("Workbooks.Open"),
            Calls({"Workbooks.Open /book.xlsx updatelinks=false"}));
  EXPECT_TRUE(command2()->isEnabled());

  // Cancelled: an empty list, the listing's message, the start disabled.
  panelButton("Command1")->click();
  EXPECT_EQ(list("List2")->count(), 0);
  EXPECT_EQ(desktop().messages, QStringList({"没有选择文件,请重新选择"}));
  EXPECT_FALSE(command2()->isEnabled());
}

TEST_F(WorksheetPanelTest, MovesBetweenAvailableAndChosenNames) {
  setNames("List3", {"A", "B", "C"});
  // ">" twice on the same name chooses it twice and leaves nothing selected.
  toggle(1);
  click("cmdadd3");
  EXPECT_TRUE(selectedRows("List3").isEmpty());
  toggle(1);
  click("cmdadd3");
  EXPECT_EQ(items(list("List4")), QStringList({"B", "B"}));
  // A double-click in List3 moves what is selected.
  toggle(0);
  toggle(2);
  emit list("List3")->itemDoubleClicked(list("List3")->item(2));
  EXPECT_EQ(items(list("List4")), QStringList({"B", "B", "A", "C"}));
  // ">>" adds no name List4 holds, and keeps the selection of List3.
  setNames("List4", {"B"});
  toggle(2);
  click("cmdAddAll3");
  EXPECT_EQ(items(list("List4")), QStringList({"B", "A", "C"}));
  EXPECT_EQ(selectedRows("List3"), QList<int>({2}));
  // ">>" onto an empty List4 copies List3 whole, in order.
  click("cmdDelAll3");
  click("cmdAddAll3");
  EXPECT_EQ(items(list("List4")), QStringList({"A", "B", "C"}));
  // "<" without a selection does nothing; with one it removes that entry.
  list("List4")->clearSelection();
  click("cmddel3");
  EXPECT_EQ(list("List4")->count(), 3);
  list("List4")->item(1)->setSelected(true);
  click("cmddel3");
  EXPECT_EQ(items(list("List4")), QStringList({"A", "C"}));
  // "<<" empties, and on an empty list does nothing and says nothing.
  click("cmdDelAll3");
  click("cmdDelAll3");
  EXPECT_EQ(list("List4")->count(), 0);
  EXPECT_TRUE(desktop().messages.isEmpty());
}

TEST_F(WorksheetPanelTest, PositionsFollowTheAllOrPartChoice) {
  QListWidget* sheet000 = list("sheet000");
  click("partsheet");
  for (const char* name : {"sheet000", "allselect", "notallselect"})
    EXPECT_TRUE(find(name)->isEnabled()) << name;
  sheet000->setCurrentRow(7);
  click("notallselect");
  for (int i = 0; i < sheet000->count(); ++i)
    ASSERT_EQ(sheet000->item(i)->checkState(), Qt::Unchecked) << i;
  EXPECT_EQ(sheet000->currentRow(), 7);
  click("allselect");
  for (int i = 0; i < sheet000->count(); ++i)
    ASSERT_EQ(sheet000->item(i)->checkState(), Qt::Checked) << i;
  EXPECT_EQ(sheet000->currentRow(), 0);
  EXPECT_EQ(sheet000->count(), 301);
  find<QRadioButton>("allsheet")->setChecked(true);  // from code, as a click
  for (const char* name : {"sheet000", "allselect", "notallselect"})
    EXPECT_FALSE(find(name)->isEnabled()) << name;
}

}  // namespace
}  // namespace edorix::test
