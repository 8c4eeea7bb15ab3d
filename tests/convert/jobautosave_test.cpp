// The conversion job and the autosave folder, on the recording office: a job never
// touches the folder while another Edorix merges there, and a merge never writes or
// deletes through a link the user put at the merged files' folders.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QRadioButton>
#include <filesystem>

#include "job_fixture.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;

const QString kDone = QStringLiteral("恭喜，全部打印/转换完成");

// Another Edorix merging in the same autosave folder holds its lock: a merge is refused
// with a message and touches nothing, and any other job leaves the folder alone.
TEST_F(JobTest, AJobNeverTouchesTheAutosaveFolderOfAnotherEdorixThatMerges) {
  const std::string autosave = paginorFolder() + "autosave/";
  fs::create_directories(autosave);
  const int held = ::open((paginorFolder() + ".edorix-autosave.lock").c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as the other process's lock
  for (const bool merging : {true, false}) {
    SCOPED_TRACE(merging ? "merging" : "beside the source");
    build({});
    writeFile(autosave + "tw000.pdf", "the other job's PDF");
    office().addDocument(doc("a.docx"));
    addDocuments({"a.docx"});
    if (merging) options().output.hecheng->click();
    runJob();

    EXPECT_EQ(readFile(autosave + "tw000.pdf"), "the other job's PDF");
    EXPECT_EQ(std::distance(fs::directory_iterator(autosave), fs::directory_iterator()), 1);
    EXPECT_TRUE(merge().calls.empty());
    if (merging) {
      EXPECT_EQ(desktop().messages,
                QStringList{
                    QStringLiteral("另一个Edorix正在使用自动保存目录合并PDF，请等它完成后再开始")});
      EXPECT_TRUE(office().calls().empty());
    } else {
      EXPECT_EQ(desktop().messages, QStringList{kDone});
    }
  }
  ::close(held);
}

// A link at ~/paginor or at its autosave folder belongs to the user: a merge is refused
// with a message naming it, and nothing is written or deleted through it.
TEST_F(JobTest, AMergeIsRefusedWhileALinkStandsAtTheMergedFilesFolders) {
  const std::string elsewhere = m_temp / "elsewhere";
  for (const char* linked : {"paginor", "paginor/autosave"}) {
    SCOPED_TRACE(linked);
    build({});
    fs::remove_all(m_temp / "paginor");
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere + "/autosave");
    writeFile(elsewhere + "/autosave/tw000.pdf", "the user's own file");
    writeFile(elsewhere + "/notes.txt", "the user's notes");
    const std::string link = m_temp / linked;
    fs::create_directories(fs::path(link).parent_path());
    fs::create_directory_symlink(
        std::string(linked) == "paginor" ? elsewhere : elsewhere + "/autosave", link);
    const std::vector<std::string> before = treeSnapshot(elsewhere);
    office().addDocument(doc("a.docx"));
    addDocuments({"a.docx"});
    options().output.hecheng->click();
    desktop().messages.clear();
    runJob();

    ASSERT_EQ(desktop().warnings.size(), 1);
    EXPECT_TRUE(desktop().warnings[0].startsWith(QString::fromStdString(link)));
    EXPECT_TRUE(office().calls().empty());
    EXPECT_TRUE(merge().calls.empty());
    EXPECT_EQ(treeSnapshot(elsewhere), before);
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

}  // namespace
}  // namespace edorix::test
