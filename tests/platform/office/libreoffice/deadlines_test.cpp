// Call deadlines: room for the work that real documents took, and the scale applied.
#include "platform/office/libreoffice/deadlines.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace edorix::platform::office {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
constexpr std::uint64_t kMiB = 1024 * 1024;

// What the office took for the largest documents measured (work size, seconds): every
// deadline leaves at least four times that, so a busier machine is not a hung office.
TEST(CallDeadline, LeavesRoomForTheWorkRealDocumentsTook) {
  struct Measured {
    const char* what;
    CallKind kind;
    AutomationKind application;
    std::uint64_t workBytes;
    double seconds;
  };
  const Measured cases[] = {
      {"400,000-row workbook, load", CallKind::Load, AutomationKind::Excel, 115 * kMiB, 5.7},
      {"400,000-row workbook, export", CallKind::Output, AutomationKind::Excel, 115 * kMiB, 74},
      {"50,000-row legacy workbook, export", CallKind::Output, AutomationKind::Excel, 5 * kMiB, 7},
      {"2,500-page text, load", CallKind::Load, AutomationKind::Word, 12 * kMiB, 66},
      {"2,500-page text, export", CallKind::Output, AutomationKind::Word, 12 * kMiB, 21},
      {"2,500-page text, close", CallKind::Close, AutomationKind::Word, 12 * kMiB, 0.5},
      {"presentation with pictures, load", CallKind::Load, AutomationKind::PowerPoint, 3 * kMiB,
       1.7},
      {"presentation, export", CallKind::Output, AutomationKind::PowerPoint, 2 * kMiB, 0.6},
  };
  for (const auto& c : cases) {
    EXPECT_GE(callDeadline(c.kind, c.application, c.workBytes, 1.0),
              milliseconds(static_cast<long>(4000 * c.seconds)))
        << c.what;
  }
}

TEST(CallDeadline, GrowsWithTheWorkAndIsShortForSmallCalls) {
  for (const auto application :
       {AutomationKind::Excel, AutomationKind::Word, AutomationKind::PowerPoint}) {
    EXPECT_EQ(callDeadline(CallKind::Small, application, 0, 1.0), seconds(30));
    EXPECT_EQ(callDeadline(CallKind::Output, application, 0, 1.0), seconds(60));
    for (const auto kind : {CallKind::Small, CallKind::Load, CallKind::Output, CallKind::Close}) {
      EXPECT_LT(callDeadline(kind, application, kMiB, 1.0),
                callDeadline(kind, application, 10 * kMiB, 1.0));
    }
    EXPECT_LT(callDeadline(CallKind::Small, application, 10 * kMiB, 1.0),
              callDeadline(CallKind::Output, application, 10 * kMiB, 1.0));
  }
}

TEST(CallDeadline, TheScaleMultipliesEveryDeadlineUpToTheLongest) {
  EXPECT_EQ(callDeadline(CallKind::Small, AutomationKind::Excel, 0, 0.1), seconds(3));
  EXPECT_EQ(callDeadline(CallKind::Output, AutomationKind::Word, 0, 2.0), seconds(120));
  EXPECT_EQ(callDeadline(CallKind::Small, AutomationKind::Excel, 0, 0.0), milliseconds(1));
  // A package that declares absurd sizes gets the longest deadline, not years.
  EXPECT_EQ(callDeadline(CallKind::Load, AutomationKind::Word, std::uint64_t{1} << 50, 1.0),
            kLongestDeadline);
  EXPECT_EQ(callDeadline(CallKind::Load, AutomationKind::Word, std::uint64_t{1} << 50, 0.5),
            kLongestDeadline / 2);
}

TEST(DocumentWorkBytes, APackageCountsWhatItUnpacksTo) {
  edorix::test::TempDir dir;
  // A megabyte of one repeated line packs into a few kilobytes.
  std::string sheet;
  while (sheet.size() < kMiB) sheet += "<row><c><v>1</v></c></row>";
  ASSERT_TRUE(edorix::test::writeZip(dir / "book.xlsx", {{"xl/worksheets/sheet1.xml", sheet},
                                                         {"xl/workbook.xml", "<workbook/>"}}));
  EXPECT_EQ(documentWorkBytes(dir / "book.xlsx"), sheet.size() + 11);
  edorix::test::writeFile(dir / "old.xls", std::string(5000, 'x'));
  EXPECT_EQ(documentWorkBytes(dir / "old.xls"), 5000u);
  EXPECT_EQ(documentWorkBytes(dir / "missing.docx"), 0u);
  EXPECT_EQ(documentWorkBytes(dir.path()), 0u);
}

}  // namespace
}  // namespace edorix::platform::office
