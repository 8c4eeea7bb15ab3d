// Adding documents by dialog, geshifile's effects on the window, and list editing.
#include <gmock/gmock.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "doclist/ui/doclisthandlers.h"
#include "doclist/ui/folderlists.h"
#include "support/form_fixture.h"

namespace edorix::test {
namespace {

class DocListTest : public FormTest {
 protected:
  DocListTest() {
    QObject::connect(find<QPushButton>("Command12"), &QPushButton::clicked,
                     [this] { ++detectionRuns; });
  }
  void addByDialog(const QStringList& files) {
    desktop().setNextFiles(files);
    click("addfile");
  }
  void setList(const QStringList& entries, int selected) {
    list("List2")->clear();
    list("List2")->addItems(entries);
    list("List2")->setCurrentRow(selected);
  }
  int detectionRuns = 0;
};

TEST_F(DocListTest, DialogAddAppendsFullPathsSelectsTheLastAndHandsOver) {
  form->show();
  addByDialog({"/data/one.xlsx"});
  addByDialog({"/data/a b.docx", "/data/talk.ppt", "/data/文档$&'.xls"});
  EXPECT_EQ(desktop().lastDescription, "（*.xls;*.doc;*.ppt;*.xlsx;*.docx;*.pptx)");
  EXPECT_EQ(desktop().lastPatterns,
            QStringList({"*.xls", "*.doc", "*.ppt", "*.xlsx", "*.docx", "*.pptx"}));
  // The count is written before the filter removes the .ppt.
  EXPECT_EQ(find<QLineEdit>("Text6")->text(), "共选择了4个文件");
  EXPECT_EQ(items(list("List2")),
            QStringList({"/data/one.xlsx", "/data/a b.docx", "/data/文档$&'.xls"}));
  EXPECT_FALSE(find("Text7")->isVisible());
  EXPECT_EQ(form->focusWidget(), find("Text6"));
  EXPECT_EQ(detectionRuns, 2);
}

TEST_F(DocListTest, CancelOnAnEmptyListStillWritesTheCountAndRunsDetection) {
  form->show();
  addByDialog({});
  EXPECT_EQ(list("List2")->count(), 0);
  EXPECT_EQ(find<QLineEdit>("Text6")->text(), "共选择了0个文件");
  EXPECT_TRUE(find("Text7")->isVisible());
  EXPECT_EQ(detectionRuns, 1);
}

TEST_F(DocListTest, ASecondChoiceOfTheSameFileGivesASecondEntry) {
  addByDialog({"/d/x.xls"});
  addByDialog({"/d/x.xls"});
  EXPECT_EQ(items(list("List2")), QStringList({"/d/x.xls", "/d/x.xls"}));
  EXPECT_EQ(list("List2")->currentRow(), 1);
}

TEST_F(DocListTest, GeshifileDedupesWorksheetNamesEvenOnAnEmptyList) {
  list("List3")->addItems({"Sheet1", "Sheet2", "Sheet1", "sheet1"});
  inside().docList().geshifile();
  EXPECT_EQ(items(list("List3")), QStringList({"Sheet1", "Sheet2", "sheet1"}));
  EXPECT_EQ(detectionRuns, 1);
}

TEST_F(DocListTest, GreyTypeBoxKeepsEverything) {
  find<QCheckBox>("efile")->setCheckState(Qt::PartiallyChecked);
  addByDialog({"/a/talk.pptx", "/work"});
  EXPECT_EQ(list("List2")->count(), 2);
}

TEST_F(DocListTest, MovesUpAndDownStopAtTheEndsAndWithoutSelection) {
  struct Case {
    const char* button;
    int selected;
    QStringList after;
    int selectedAfter;
  };
  const Case cases[] = {
      {"Command8", 1, {"B", "A", "C"}, 0},   {"Command8", 0, {"A", "B", "C"}, 0},
      {"Command8", -1, {"A", "B", "C"}, -1}, {"Command9", 1, {"A", "C", "B"}, 2},
      {"Command9", 2, {"A", "B", "C"}, 2},   {"Command9", -1, {"A", "B", "C"}, -1},
  };
  for (const Case& c : cases) {
    setList({"A", "B", "C"}, c.selected);
    click(c.button);
    EXPECT_EQ(items(list("List2")), c.after) << c.button << " at " << c.selected;
    EXPECT_EQ(list("List2")->currentRow(), c.selectedAfter) << c.button << " at " << c.selected;
  }
  EXPECT_EQ(detectionRuns, 0);
}

TEST_F(DocListTest, ClearEmptiesTheListsButKeepsResultsCountAndHiddenHint) {
  form->show();
  addByDialog({"/d/a.xls"});
  list("List3")->addItem("Sheet1");
  list("List4")->addItem("Sheet1");
  click("clear");
  EXPECT_EQ(list("List2")->count() + list("List3")->count() + list("List4")->count(), 0);
  EXPECT_EQ(items(list("List8")), QStringList({"早期版本，不判定"}));
  EXPECT_EQ(find<QLineEdit>("Text6")->text(), "共选择了1个文件");
  EXPECT_FALSE(find("Text7")->isVisible());
}

// Emptying the document list is no click on it: the highlighted result row stays.
TEST_F(DocListTest, TheClearKeepsList8sSelection) {
  form->show();
  addByDialog({"/d/a.xls", "/d/b.doc"});
  list("List8")->setCurrentRow(1);
  ASSERT_EQ(list("List2")->currentRow(), 1);
  click("clear");
  EXPECT_EQ(items(list("List8")), QStringList({"早期版本，不判定", "早期版本，不判定"}));
  EXPECT_EQ(list("List8")->currentRow(), 1);
  ASSERT_EQ(list("List8")->selectedItems().size(), 1);
  EXPECT_EQ(list("List8")->selectedItems().front(), list("List8")->item(1));
}

TEST_F(DocListTest, SelectingAnEntrySelectsTheResultRowOfTheSameIndex) {
  setList({"A", "B", "C"}, -1);
  list("List8")->addItems({"r0", "r1"});
  list("List2")->setCurrentRow(1);
  EXPECT_EQ(list("List8")->currentRow(), 1);
  list("List2")->setCurrentRow(2);  // no such result row: ignored
  EXPECT_EQ(list("List8")->currentRow(), 1);
  list("List2")->setCurrentRow(0);
  EXPECT_EQ(list("List8")->currentRow(), 0);
}

TEST_F(DocListTest, DoubleClickOpensOnlyWorkbooksInAVisibleSpreadsheetWindow) {
  office().addWorkbook("/d/book.xlsx", {{"Sheet1"}});
  for (const char* entry : {"/d/letter.doc", "/d/BOOK.Xls", "/d/book.xlsx"}) {
    setList({entry}, 0);
    emit list("List2")->itemDoubleClicked(list("List2")->item(0));
  }
  using testing::ElementsAre;
  EXPECT_THAT(office().calls(), ElementsAre("create excel.application", "Excel.Visible=true",
                                            "Workbooks.Open /d/book.xlsx updatelinks=false"));
  EXPECT_EQ(list("List2")->currentRow(), 0);
  EXPECT_TRUE(desktop().messages.isEmpty());
}

TEST_F(DocListTest, AWorkbookThatDoesNotOpenIsReportedAndTheWindowGoesOn) {
  setList({"/d/missing.xls"}, 0);
  emit list("List2")->itemDoubleClicked(list("List2")->item(0));
  ASSERT_EQ(desktop().messages.size(), 1);
  EXPECT_TRUE(desktop().messages.front().contains("/d/missing.xls"));
}

TEST_F(DocListTest, Dir1ChangeShowsItsFolderInFile1) {
  writeFile(m_temp / "out/a.pdf", "x");
  writeFile(m_temp / "out/b.pdf", "x");
  auto* dir1 = find<doclist::ui::FolderListBox>("Dir1");
  dir1->setPath(QString::fromStdString(m_temp / "out"));
  auto* file1 = find<doclist::ui::FileListBox>("File1");
  EXPECT_EQ(file1->path(), dir1->path());
  EXPECT_EQ(items(file1), QStringList({"a.pdf", "b.pdf"}));
}

}  // namespace
}  // namespace edorix::test
