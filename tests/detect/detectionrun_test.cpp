// The detection run as the window shows it: rows, progress, workspace, and
// changes to the list that arrive while a pass runs.
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "detect/ui/detectionhandlers.h"
#include "detect/workspace.h"
#include "support/form_fixture.h"
#include "support/zip_builder.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;

class DetectionRunTest : public FormTest {
 protected:
  std::string package(const std::string& name, const std::string& application,
                      const std::string& version) {
    const std::string path = m_temp / ("docs/" + name);
    fs::create_directories(m_temp / "docs");
    EXPECT_TRUE(writeOfficePackage(path, appXml(application, version)));
    return path;
  }
  void add(const std::vector<std::string>& paths) {
    QStringList files;
    for (const auto& path : paths) files << QString::fromStdString(path);
    desktop().setNextFiles(files);
    click("addfile");
  }
  std::string workspace() const { return m_temp / "workspace"; }
  bool workspaceHoldsOnlyTheEmptyUnpackFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(workspace()))
      names.push_back(fs::relative(entry.path(), workspace()).string());
    std::erase(names, detect::WorkspaceLock::kFileName);
    return names == std::vector<std::string>{"twaa"};
  }
};

TEST_F(DetectionRunTest, LegacyDocumentsGetTheFixedRowWithoutTouchingTheWorkspace) {
  add({"/nowhere/a.DOC", "/nowhere/b.xls"});
  EXPECT_EQ(items(list("List8")), QStringList({"早期版本，不判定", "早期版本，不判定"}));
  EXPECT_FALSE(fs::exists(workspace()));
  EXPECT_EQ(find<QProgressBar>("pbv1")->value(), 2);
}

TEST_F(DetectionRunTest, PackagesAreDetectedInListOrderAndTheWorkspaceIsEmptiedAfterwards) {
  const std::string excel = package("book.xlsx", "Microsoft Excel", "14.0000");
  const std::string word = package("letter.docx", "Microsoft Office Word", "12.0000");
  const std::string wps = package("wps.docx", "WPS Office", "9.1.0.5");
  const std::string before = readFile(excel) + readFile(word) + readFile(wps);
  add({excel, m_temp / "docs/deleted.xlsx", word, wps});

  // The deleted document gets no row, so the rows after it shift up.
  EXPECT_EQ(items(list("List8")), QStringList({"Microsoft Excel2010", "Microsoft Office Word2007",
                                               "未能识别的版本格式！"}));
  auto* pbv1 = find<QProgressBar>("pbv1");
  EXPECT_EQ(pbv1->value(), 4);
  EXPECT_EQ(pbv1->maximum(), 4);
  EXPECT_EQ(find<QLabel>("Label1")->text(),
            QString::fromStdString("当前解压文件名：" + workspace() + "/twaa.zip"));
  // The metadata list keeps what was read for the last document.
  EXPECT_EQ(items(list("List9")).last(), "AppVersion:9.1.0.5");
  EXPECT_TRUE(workspaceHoldsOnlyTheEmptyUnpackFolder());
  EXPECT_EQ(readFile(excel) + readFile(word) + readFile(wps), before);
}

TEST_F(DetectionRunTest, ClickingAResultRowSelectsTheDocumentAtThatPosition) {
  const std::string excel = package("book.xlsx", "Microsoft Excel", "14.0000");
  add({m_temp / "docs/gone.docx", excel});
  ASSERT_EQ(list("List8")->count(), 1);
  list("List8")->setCurrentRow(0);
  EXPECT_EQ(list("List2")->currentRow(), 0);  // not the document that produced the row
}

// The list is cleared and refilled in a pause of the first document: the running
// pass has nothing left to read, and only the fresh pass that follows it gives
// the new document its row (the row of the cleared one goes with that pass).
TEST_F(DetectionRunTest, AnAdditionDuringAPassIsFollowedByOnePassOverTheFinalList) {
  const std::string first = package("first.xlsx", "Microsoft Excel", "14.0000");
  const std::string second = package("second.xlsx", "Microsoft Excel", "15.0000");
  const std::string third = package("third.xlsx", "Microsoft Excel", "16.0000");
  QTimer::singleShot(0, form.get(), [&] {
    click("clear");
    add({third});
  });
  add({first, second});
  EXPECT_EQ(items(list("List2")), QStringList({QString::fromStdString(third)}));
  EXPECT_EQ(items(list("List8")), QStringList({"Microsoft Excel2016"}));
  EXPECT_EQ(find<QProgressBar>("pbv1")->maximum(), 1);
  EXPECT_FALSE(inside().detection().running());
  EXPECT_TRUE(workspaceHoldsOnlyTheEmptyUnpackFolder());
}

TEST_F(DetectionRunTest, AClearDuringAPassEndsItWithoutReadingPastTheList) {
  const std::string first = package("first.xlsx", "Microsoft Excel", "14.0000");
  const std::string second = package("second.xlsx", "Microsoft Excel", "15.0000");
  QTimer::singleShot(0, form.get(), [&] { click("clear"); });
  add({first, second});
  EXPECT_EQ(list("List2")->count(), 0);
  EXPECT_EQ(items(list("List8")), QStringList({"Microsoft Excel2010"}));
  EXPECT_TRUE(workspaceHoldsOnlyTheEmptyUnpackFolder());
}

TEST_F(DetectionRunTest, ExitDuringAPassEndsIt) {
  const std::string first = package("first.xlsx", "Microsoft Excel", "14.0000");
  const std::string second = package("second.xlsx", "Microsoft Excel", "15.0000");
  form->show();
  QTimer::singleShot(0, form.get(), [&] { find<QAction>("exit")->trigger(); });
  add({first, second});
  EXPECT_FALSE(form->isVisible());
  EXPECT_LE(list("List8")->count(), 1);
}

// Another process holds the workspace: the pass waits, its bar shows no value
// meanwhile, and it goes on once that process has ended (a crashed holder's
// lock goes with it).
TEST_F(DetectionRunTest, ASecondProcessWaitsForTheWorkspace) {
  const std::string excel = package("book.xlsx", "Microsoft Excel", "14.0000");
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(release[1]);
    auto lock = detect::WorkspaceLock::tryAcquire(detect::TempWorkspace(workspace()));
    const char byte = lock ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    // Held until the pass has been seen waiting (the other end closed), at most 10 s
    // when it never waits.
    pollfd released{release[0], POLLIN, 0};
    (void)!poll(&released, 1, 10000);
    _exit(0);  // the kernel releases the lock with the process
  }
  close(release[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  bool sawWaiting = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (sawWaiting || find<QProgressBar>("pbv1")->maximum() != 0) return;
    sawWaiting = true;
    close(release[1]);
  });
  probe.start(20);
  add({excel});
  probe.stop();
  if (!sawWaiting) close(release[1]);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_TRUE(sawWaiting);
  EXPECT_EQ(items(list("List8")), QStringList({"Microsoft Excel2010"}));
  EXPECT_EQ(find<QProgressBar>("pbv1")->maximum(), 1);
}

// A workspace that cannot be locked at all (here its root cannot even be made) is
// not shared: the pass works in a private workspace of its own inside the user's
// cache folder, gets the right rows, and removes it afterwards.
TEST_F(DetectionRunTest, AnUnlockableWorkspaceGivesWayToAPrivateOne) {
  const std::string excel = package("book.xlsx", "Microsoft Excel", "14.0000");
  const std::string word = package("letter.docx", "Microsoft Office Word", "16.0000");
  writeFile(workspace(), "a file where the workspace should be");
  const std::string cache = m_temp / "cache";
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string savedValue = saved ? saved : "";
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  add({excel, word});
  saved ? setenv("XDG_CACHE_HOME", savedValue.c_str(), 1) : unsetenv("XDG_CACHE_HOME");

  EXPECT_EQ(items(list("List8")),
            QStringList({"Microsoft Excel2010", "Microsoft Office Word2016"}));
  EXPECT_TRUE(fs::is_directory(cache));
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_EQ(readFile(workspace()), "a file where the workspace should be");
}

}  // namespace
}  // namespace edorix::test
