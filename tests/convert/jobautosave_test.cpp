// The conversion job and the autosave folder, on the recording office: a job never
// touches the folder while another Edorix merges there, and a merge never writes or
// deletes through a link the user put at the merged files' folders.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "job_fixture.h"
#include "platform/paths.h"
#include "printopts/ui/form5.h"
#include "support/pdf_fixture.h"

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

// A link put at ~/paginor or at its autosave folder while a merge runs, the real folder
// moved aside, is never written or read through: the job goes on in the folders it checked,
// the merged file holds the job's pages, and what the link points to stays as it was.
TEST_F(JobTest, AMergeGoesOnInTheFoldersItCheckedWhenALinkIsSwappedInMeanwhile) {
  const std::string paginor = platform::withoutTrailingSeparators(paginorFolder());
  const std::string victim = m_temp / "victim";
  for (const std::string& swapped : {paginor + "/autosave", paginor}) {
    SCOPED_TRACE(swapped);
    build({});
    fs::remove_all(m_temp / "moved");
    fs::remove_all(paginor);
    fs::remove_all(victim);
    // The victim's own PDFs, of pages no document of the job has.
    fs::create_directories(victim + "/autosave");
    writePdf(victim + "/autosave/tw000.pdf", {{111, 111}});
    writePdf(victim + "/autosave/tw002.pdf", {{111, 111}, {111, 111}});
    writePdf(victim + "/tw000.pdf", {{111, 111}});
    const std::vector<std::string> before = treeSnapshot(victim);
    office().addDocument(doc("a.docx"), 2);
    office().addDocument(doc("b.docx"), 3);
    addDocuments({"a.docx", "b.docx"});
    options().output.hecheng->click();
    const printopts::ui::Form5Controls& form5 = inside().form5().controls();
    fs::create_directories(m_temp / "out");
    form5.Text2->setText(QString::fromStdString(m_temp / "out/"));
    form5.Text1->setText(QStringLiteral("merged"));
    merge().onRun = [](const std::vector<std::string>& inputs, const std::string& target) {
      std::vector<PdfPage> pages;
      for (const std::string& input : inputs) {
        const std::vector<PdfPage> more = readPdfPages(input);
        pages.insert(pages.end(), more.begin(), more.end());
      }
      writePdf(target, pages);
    };
    // The swap, as another process would make it, once the first PDF is asked for.
    const std::string moved = m_temp / "moved";
    office().whenCalled([&](const std::string& line) {
      if (!line.starts_with("SaveAs ") || fs::exists(moved)) return;
      fs::rename(swapped, moved);
      fs::create_directory_symlink(swapped == paginor ? victim : victim + "/autosave", swapped);
    });
    runJob();

    EXPECT_EQ(treeSnapshot(victim), before);
    ASSERT_TRUE(fs::is_symlink(swapped));
    const std::string autosave = swapped == paginor ? moved + "/autosave" : moved;
    EXPECT_EQ(readPdfPages(autosave + "/tw000.pdf").size(), 2u);
    EXPECT_EQ(readPdfPages(autosave + "/tw001.pdf").size(), 3u);
    EXPECT_EQ(items(progress().List1), (QStringList{paths({"a.docx"}, "---转PDF----OK")[0],
                                                    paths({"b.docx"}, "---转PDF----OK")[0]}));
    EXPECT_EQ(items(progress().List3), (QStringList{"2", "3", QStringLiteral("总（total）:5")}));
    const std::vector<PdfPage> merged = readPdfPages(m_temp / "out/merged.pdf");
    EXPECT_EQ(merged.size(), 5u);
    EXPECT_TRUE(std::none_of(merged.begin(), merged.end(),
                             [](const PdfPage& page) { return page.width == 111; }));
    EXPECT_EQ(desktop().messages, QStringList{kDone});
  }
}

}  // namespace
}  // namespace edorix::test
