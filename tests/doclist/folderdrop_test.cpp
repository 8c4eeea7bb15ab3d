// Adding by folder search, by drop onto the list and by the folder expansion
// command, as the window shows it.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>

#include "platform/ui/filenames.h"
#include "support/form_fixture.h"
#include "support/zip_builder.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;

class FolderDropTest : public FormTest {
 protected:
  FolderDropTest() {
    QObject::connect(find<QPushButton>("Command12"), &QPushButton::clicked,
                     [this] { ++detectionRuns; });
  }
  std::string file(const std::string& relative, const std::string& bytes = "x") {
    writeFile(m_temp / relative, bytes);
    return m_temp / relative;
  }
  // Drops `paths` (the file system's bytes) as a file manager does: a list of file
  // URLs with every byte outside plain ASCII percent-encoded.
  void dropOnList(const std::vector<std::string>& paths) {
    QByteArray uriList;
    for (const auto& path : paths)
      uriList += "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    QWidget* viewport = list("List2")->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
  }
  QString text(const char* name) const { return find<QLineEdit>(name)->text(); }
  QString under(const std::string& relative) const {
    return QString::fromStdString(m_temp / relative);
  }
  int detectionRuns = 0;
};

TEST_F(FolderDropTest, FolderButtonSearchesThreePassesAndWritesStatistics) {
  file("data/a.xls", std::string(1500, 'a'));
  file("data/sub/b.doc", std::string(2500, 'b'));
  file("data/sub/c.ppt", std::string(1234, 'c'));
  desktop().setNextFolder(under("data"));
  click("addfolder");
  // The .ppt is found by the third pass and removed by the type filter.
  EXPECT_EQ(items(list("List2")), QStringList({under("data/a.xls"), under("data/sub/b.doc")}));
  // The size is that of the last pass, grouped by three with the locale's separator.
  EXPECT_EQ(text("Text1"),
            QStringLiteral("查找到的文件数：3\r\n查找的目录数：3\r\n文件大小总共为：\r\n1") +
                QLocale().groupSeparator() + QStringLiteral("234字节"));
  EXPECT_EQ(text("Text6"), "共选择了3个文件");
  EXPECT_EQ(form->focusWidget(), find("Text6"));
  EXPECT_EQ(detectionRuns, 1);
}

// The size is grouped by three with the locale's separator, also where the locale's
// own rules group differently (Spanish from five digits on, Indian English by two).
TEST_F(FolderDropTest, StatisticsGroupTheSizeByThreeInEveryLocale) {
  struct Case {
    const char* locale;
    std::uintmax_t size;
    QString expected;
  };
  const Case cases[] = {
      {"en_US", 1234567, "1,234,567"},
      {"es_ES", 1234, "1.234"},
      {"es_ES", 1234567, "1.234.567"},
      {"en_IN", 1234567, "1,234,567"},
      {"fr_FR", 12345, QStringLiteral("12\u202F345")},
      {"en_US", 999, "999"},
      {"es_ES", 0, "0"},
  };
  struct DefaultLocaleBack {
    ~DefaultLocaleBack() { QLocale::setDefault(QLocale::system()); }
  } back;
  const std::string ppt = file("data/c.ppt");
  for (const Case& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    fs::resize_file(ppt, c.size);
    desktop().setNextFolder(under("data"));
    click("addfolder");
    EXPECT_EQ(text("Text1").split("\r\n").last(), c.expected + QStringLiteral("字节"))
        << c.locale << " " << c.size;
  }
}

TEST_F(FolderDropTest, CancelledFolderChoiceOnlyTellsTheUser) {
  click("eng");
  click("addfolder");
  EXPECT_EQ(desktop().messages, QStringList({"Please select folder"}));
  EXPECT_EQ(text("Text6"), "");
  EXPECT_EQ(detectionRuns, 0);
  click("chi");
  click("addfolder");
  EXPECT_EQ(desktop().messages.last(), "请选择目录");
}

TEST_F(FolderDropTest, DroppedFilesStayInDragOrder) {
  const std::string x = file("a/x.xls"), y = file("a/y.docx");
  dropOnList({x, y});
  EXPECT_EQ(items(list("List2")), QStringList({under("a/x.xls"), under("a/y.docx")}));
  EXPECT_EQ(text("Text6"), "共选择了2个文件");
  EXPECT_EQ(list("List2")->currentRow(), 0);
  EXPECT_EQ(detectionRuns, 1);
}

TEST_F(FolderDropTest, DroppedFolderIsSearchedRemovedAtIndexZeroAndDeduplicated) {
  file("data/a.xls");
  file("data/b.xlsx");
  dropOnList({m_temp / "data"});
  EXPECT_EQ(items(list("List2")), QStringList({under("data/a.xls"), under("data/b.xlsx")}));
  EXPECT_EQ(text("Text6"), "共选择了2个文件");
}

TEST_F(FolderDropTest, DroppingAFileAlreadyListedLeavesTheEarlierEntry) {
  const std::string x = file("a/x.xls"), y = file("a/y.docx");
  dropOnList({x, y});
  dropOnList({y});
  EXPECT_EQ(items(list("List2")), QStringList({under("a/x.xls"), under("a/y.docx")}));
}

TEST_F(FolderDropTest, NamesWithBlanksQuotesSignsAndChineseArriveUnchanged) {
  const std::vector<std::string> names = {"a/my book.xls", "a/it's \"q\".docx", "a/$HOME & co.xls",
                                          "a/报告 2024.docx"};
  std::vector<std::string> paths;
  QStringList expected;
  for (const auto& name : names) {
    paths.push_back(file(name));
    expected << under(name);
  }
  dropOnList(paths);
  EXPECT_EQ(items(list("List2")), expected);
}

// A name that is not UTF-8 next to its namesake that really holds the replacement
// character: two documents, two entries, and each entry is detected from its own file,
// whichever way they were added.
TEST_F(FolderDropTest, NamesThatAreNotUtf8ReachDetectionAsTheirOwnFiles) {
  using platform::ui::fileNameText;
  const std::string latin1 = m_temp / "docs/caf\xE9.docx";
  const std::string namesake = m_temp / "docs/caf\xEF\xBF\xBD.docx";
  fs::create_directories(m_temp / "docs");
  ASSERT_TRUE(writeOfficePackage(latin1, appXml("Microsoft Excel", "14.0000")));
  ASSERT_TRUE(writeOfficePackage(namesake, appXml("Microsoft Office Word", "12.0000")));
  const QStringList entries = {fileNameText(latin1), fileNameText(namesake)};
  ASSERT_NE(entries[0], entries[1]);

  const std::pair<const char*, std::function<void()>> ways[] = {
      {"folder button",
       [&] {
         desktop().setNextFolder(fileNameText(m_temp / "docs"));
         click("addfolder");
       }},
      {"folder drop", [&] { dropOnList({m_temp / "docs"}); }},
      {"file drop",
       [&] {
         dropOnList({latin1, namesake});
       }},
      {"file dialog",
       [&] {
         desktop().setNextFiles(entries);
         click("addfile");
       }},
  };
  for (const auto& [way, add] : ways) {
    click("clear");
    add();
    EXPECT_EQ(items(list("List2")), entries) << way;
    EXPECT_EQ(items(list("List8")),
              QStringList({"Microsoft Excel2010", "Microsoft Office Word2007"}))
        << way;
  }
}

TEST_F(FolderDropTest, Command11ExpandsFoldersAndTheFolderEntryWaitsForTheFilter) {
  file("data/a.xls");
  file("docs/b.docx");
  list("List2")->addItems({under("x.xls"), under("data"), under("docs")});
  click("Command11");
  // "docs" contains "doc" and so survives the type filter; "data" does not.
  EXPECT_EQ(items(list("List2")), QStringList({under("x.xls"), under("docs"), under("docs/b.docx"),
                                               under("data/a.xls")}));
  EXPECT_EQ(text("Text6"), "共选择了5个文件");
  EXPECT_EQ(detectionRuns, 1);
}

TEST_F(FolderDropTest, Command11StopsSilentlyAtAnEntryShorterThanFourCharacters) {
  file("data/a.xls");
  list("List2")->addItems({"ab", under("data")});
  click("Command11");
  // The later folder was searched first; then the short entry ended the command.
  EXPECT_EQ(items(list("List2")), QStringList({"ab", under("data"), under("data/a.xls")}));
  EXPECT_EQ(text("Text6"), "");
  EXPECT_EQ(detectionRuns, 0);
}

}  // namespace
}  // namespace edorix::test
