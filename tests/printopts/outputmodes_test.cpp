// The folder rules of the output modes and the merge stamp.
#include "printopts/outputmodes.h"

#include <gtest/gtest.h>

namespace edorix::printopts {
namespace {

TEST(ChosenFolder, RootStaysAndOtherFoldersLoseTheirTrailingSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"}, {"//", "/"}, {"/srv/pdf", "/srv/pdf"}, {"/srv/pdf/", "/srv/pdf"}, {"", ""}};
  for (const auto& [path, folder] : cases) EXPECT_EQ(chosenFolderText(path), folder) << path;
}

TEST(MergedFileFolder, DefaultRootOrFolderWithSeparator) {
  const std::string home = "/home/u/paginor/";
  const std::pair<const char*, std::string> cases[] = {
      {"", home}, {"/", "/"}, {"/srv/pdf", "/srv/pdf/"}};
  for (const auto& [chosen, folder] : cases)
    EXPECT_EQ(mergedFileFolder(chosen, home), folder) << chosen;
}

TEST(MergeStamp, FourteenDigitsFromYearToSecond) {
  std::tm time{};
  time.tm_year = 2024 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 9;
  time.tm_min = 3;
  time.tm_sec = 7;
  EXPECT_EQ(mergeStamp(time), "20240105090307");
  time.tm_hour = time.tm_min = time.tm_sec = 0;
  EXPECT_EQ(mergeStamp(time), "20240105000000");  // midnight keeps its time
}

TEST(MergeStamp, TwoStampsASecondApartDiffer) {
  // Across a minute, an hour and a year as well.
  for (const std::time_t start : {std::time(nullptr), std::time_t{1704067199}}) {
    const std::string first = mergeStampAt(start);
    const std::string second = mergeStampAt(start + 1);
    EXPECT_EQ(first.size(), 14u);
    EXPECT_NE(first, second);
    EXPECT_LT(first, second);
  }
  EXPECT_EQ(defaultMergedFileName().rfind(kMergedNamePrefix, 0), 0u);
}

}  // namespace
}  // namespace edorix::printopts
