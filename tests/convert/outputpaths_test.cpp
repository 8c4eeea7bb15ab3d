// Output paths of the four output modes and the merge list of the autosave folder.
#include "convert/outputpaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.h"

namespace edorix::convert {
namespace {

namespace fs = std::filesystem;
using edorix::test::TempDir;
using edorix::test::writeFile;

struct PathCase {
  OutputMode mode;
  std::string document;
  std::size_t position;
  std::size_t count;
  std::string chosenFolder;
  std::string expected;
};

TEST(OutputPath, FollowsTheModeAndCutsTheDocumentsOwnExtension) {
  const std::string autosave = "/home/u/paginor/autosave/";
  const PathCase cases[] = {
      // chosen folder: joined with "/", the root without a second separator
      {OutputMode::ChosenFolder, "/d/report.docx", 0, 1, "/out", "/out/report.pdf"},
      {OutputMode::ChosenFolder, "/d/report.doc", 0, 1, "/", "/report.pdf"},
      {OutputMode::ChosenFolder, "/d/book.xls", 0, 1, "/out/pdf", "/out/pdf/book.pdf"},
      // no folder chosen: no output path
      {OutputMode::ChosenFolder, "/d/report.docx", 0, 1, "", ""},
      // upper-case extensions lose exactly their own length
      {OutputMode::ChosenFolder, "/d/a.PPTX", 0, 1, "/out", "/out/a.pdf"},
      {OutputMode::ChosenFolder, "/d/a.Xlsx", 0, 1, "/out", "/out/a.pdf"},
      // a ".doc" inside a folder named like a longer extension keeps its whole name
      {OutputMode::ChosenFolder, "/d/x.docx/letter.doc", 0, 1, "/out", "/out/letter.pdf"},
      // a name without an Office extension keeps the cut by the path's texts
      {OutputMode::ChosenFolder, "/d/x.docx/notes.txt", 0, 1, "/out", "/out/note.pdf"},
      {OutputMode::ChosenFolder, "/d/x.doc/notes.txt", 0, 1, "/out", "/out/notes.pdf"},
      // nothing left of the name: no output path rather than a hidden ".pdf"
      {OutputMode::ChosenFolder, "/d/x.doc/a.b", 0, 1, "/out", ""},
      {OutputMode::BesideSource, "a.b", 0, 1, "", ""},
      // beside the source
      {OutputMode::BesideSource, "/d/slides.pptx", 0, 1, "", "/d/slides.pdf"},
      {OutputMode::BesideSource, "/d/a.PPTX", 0, 1, "", "/d/a.pdf"},
      {OutputMode::BesideSource, "/d/x.docx/letter.doc", 0, 1, "", "/d/x.docx/letter.pdf"},
      {OutputMode::BesideSource, "/d/sheet.XLS", 0, 1, "/out", "/d/sheet.pdf"},
      // merge: three digits, more only when the largest position needs them
      {OutputMode::Merge, "/d/a.doc", 0, 1, "", autosave + "tw000.pdf"},
      {OutputMode::Merge, "/d/a.doc", 7, 10, "", autosave + "tw007.pdf"},
      {OutputMode::Merge, "/d/a.doc", 42, 999, "", autosave + "tw042.pdf"},
      {OutputMode::Merge, "/d/a.doc", 998, 999, "", autosave + "tw998.pdf"},
      {OutputMode::Merge, "/d/a.doc", 5, 1000, "", autosave + "tw005.pdf"},
      {OutputMode::Merge, "/d/a.doc", 999, 1000, "", autosave + "tw999.pdf"},
      {OutputMode::Merge, "/d/a.doc", 5, 1001, "", autosave + "tw0005.pdf"},
      {OutputMode::Merge, "/d/a.doc", 1000, 1001, "", autosave + "tw1000.pdf"},
      {OutputMode::Merge, "/d/a.doc", 12345, 20000, "", autosave + "tw12345.pdf"},
      // straight to the printer: no PDF
      {OutputMode::Printer, "/d/a.doc", 0, 1, "/out", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(outputPath(c.mode, c.document, c.position, c.count, c.chosenFolder, autosave),
              c.expected)
        << c.document << " at " << c.position << " of " << c.count;
  }
}

TEST(OutputPath, MergeNamesSortInDocumentOrderAtAThousandDocumentsAndMore) {
  for (std::size_t count : {2u, 999u, 1000u, 1001u, 1500u}) {
    std::string previous;
    for (std::size_t position = 0; position < count; ++position) {
      const std::string name = mergeName("/a/", position, count);
      EXPECT_LT(previous, name) << "position " << position << " of " << count;
      previous = name;
    }
  }
}

TEST(MergeList, TakesThePdfFilesOfTheFolderInNameOrder) {
  const TempDir temp;
  const std::string autosave = temp / "autosave/";
  writeFile(autosave + "tw002.pdf", "c");
  writeFile(autosave + "tw000.pdf", "a");
  writeFile(autosave + "TW001.PDF", "b");
  writeFile(autosave + "tw003.pdfx", "d");  // found by its short name, as a listing does
  writeFile(autosave + "notes.txt", "x");
  writeFile(autosave + "tw.pdf.txt", "x");
  fs::create_directories(autosave + "folder.pdf");
  fs::create_directory_symlink(temp.path(), autosave + "link.pdf");

  EXPECT_EQ(mergeList(autosave),
            (std::vector<std::string>{autosave + "tw000.pdf", autosave + "TW001.PDF",
                                      autosave + "tw002.pdf", autosave + "tw003.pdfx"}));
  EXPECT_EQ(mergeList(temp / "autosave"), mergeList(autosave));
  EXPECT_TRUE(mergeList(temp / "missing/").empty());
}

TEST(MergedFile, MergesWithinOneSecondNeverShareTheirFile) {
  const TempDir temp;
  int error = 0;
  const std::string first = reserveMergedFile(temp.path(), "20261217120000", &error);
  const std::string second = reserveMergedFile(temp.path(), "20261217120000", &error);
  EXPECT_EQ(first, temp / "Merlox--20261217120000.pdf");
  EXPECT_EQ(second, temp / "Merlox--20261217120000-2.pdf");
  EXPECT_EQ(reserveMergedFile(temp / "missing", "20261217120000", &error), "");
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace edorix::convert
