// Page counts read from the raw bytes of a PDF, and the total line.
#include "convert/pagecount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "support/pdf_fixture.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace edorix::convert {
namespace {

using edorix::test::TempDir;
using edorix::test::writeFile;

struct CountCase {
  const char* what;
  std::string bytes;
  std::int64_t expected;
};

TEST(GetPages, TakesTheLargestCountWrittenWithOneSpace) {
  const CountCase cases[] = {
      {"one page tree", "<< /Type /Pages /Count 12 /Kids [] >>", 12},
      {"several page trees after updates", "/Count 3 ... /Count 40 ... /Count 7", 40},
      {"digits run to the end of the file", "trailer /Count 9", 9},
      {"no count (page tree in compressed streams)", "%PDF-1.5 /ObjStm /Length 80", 0},
      {"line break after the key", "/Count\n12", 0},
      {"no space after the key", "/Count12", 0},
      {"two spaces after the key", "/Count  12", 0},
      {"negative outline count", "/Count -5", 0},
      {"negative beside a real count", "/Count -50 /Count 4", 4},
      {"a key that starts again inside a key", "//Count 6 /Cou/Count 8", 8},
      {"above 16 bits", "/Count 40000", 40000},
      {"above 32 bits", "/Count 5000000000", 5000000000},
      {"too large for 64 bits is passed over", "/Count 99999999999999999999 /Count 2", 2},
      {"empty file", "", 0},
  };
  const TempDir temp;
  for (const CountCase& c : cases) {
    const std::string path = temp / "count.pdf";
    writeFile(path, c.bytes);
    EXPECT_EQ(GetPages(path), c.expected) << c.what;
  }
}

TEST(GetPages, FindsACountAcrossTheReadPiecesOfALargeFile) {
  const TempDir temp;
  const std::string path = temp / "large.pdf";
  // The key straddles the boundary of the first 64 KiB piece.
  writeFile(path, std::string(65536 - 3, ' ') + "/Count 123" + std::string(200000, 'x'));
  EXPECT_EQ(GetPages(path), 123);
}

TEST(GetPages, CountsARealPdfAndGivesZeroForWhatCannotBeRead) {
  const TempDir temp;
  edorix::test::writePdf(temp / "three.pdf", std::vector<edorix::test::PdfPage>(3, {595, 842}));
  EXPECT_EQ(GetPages(temp / "three.pdf"), 3);

  EXPECT_EQ(GetPages(""), 0);
  EXPECT_EQ(GetPages(temp / "missing.pdf"), 0);
  EXPECT_EQ(GetPages(temp.path()), 0);  // a folder
  ASSERT_EQ(::mkfifo((temp / "pipe.pdf").c_str(), 0600), 0);
  EXPECT_EQ(GetPages(temp / "pipe.pdf"), 0);  // a pipe never holds the job
  writeFile(temp / "locked.pdf", "/Count 5");
  EXPECT_EQ(edorix::test::asUnprivilegedUser(temp.path(),
                                             [&] {
                                               ::chmod((temp / "locked.pdf").c_str(), 0);
                                               return std::to_string(GetPages(temp / "locked.pdf"));
                                             }),
            "0");
}

TEST(TotalLine, AddsTheCountsBeyondSixteenBits) {
  EXPECT_EQ(totalLine({}), "总（total）:0");
  EXPECT_EQ(totalLine({0, 0, 0}), "总（total）:0");
  EXPECT_EQ(totalLine({3, 40, 7}), "总（total）:50");
  EXPECT_EQ(totalLine({30000, 30000}), "总（total）:60000");
  EXPECT_EQ(totalLine({5000000000, 1}), "总（total）:5000000001");
}

TEST(TotalLine, StaysAtTheLargest64BitValueInsteadOfWrapping) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  const std::string top = "总（total）:9223372036854775807";
  EXPECT_EQ(totalLine({largest}), top);
  EXPECT_EQ(totalLine({largest - 1, 1}), top);
  EXPECT_EQ(totalLine({largest, 1}), top);
  EXPECT_EQ(totalLine({1, largest}), top);
  EXPECT_EQ(totalLine({largest, largest, largest}), top);
  EXPECT_EQ(totalLine({largest / 2 + 1, largest / 2 + 1}), top);
  // Once held at the top, further counts do not bring it down again.
  EXPECT_EQ(totalLine({largest, 5, 0, 7}), top);
}

}  // namespace
}  // namespace edorix::convert
