#pragma once

#include <array>
#include <string>
#include <vector>

// Version classification: the rows of the results list List8 for one document.
namespace edorix::detect {

// The row of a legacy binary document, which is not judged.
inline constexpr const char* kLegacyRow = "早期版本，不判定";
// The row of a package that is neither a Microsoft nor a WPS document.
inline constexpr const char* kUnrecognisedRow = "未能识别的版本格式！";

// The version numbers that stand for a year, in the order both the metadata
// markers and the Microsoft rows are tested.
struct YearNumber {
  const char* number;
  const char* year;
};
inline constexpr std::array<YearNumber, 4> kYearNumbers{
    {{"12", "2007"}, {"14", "2010"}, {"15", "2013"}, {"16", "2016"}}};

// True when the last four characters of `path` are exactly ".doc", ".DOC", ".xls"
// or ".XLS" (letter case counts: ".Doc" is not legacy). The four endings are
// ASCII, so comparing the last four bytes compares the last four characters.
bool isLegacyPath(const std::string& path);

// The rows for one document from its metadata lines (see metadataLines()). When a
// line contains "Micro", the name after the first ":" of the first such line (at
// most 50 characters) is followed by 2007, 2010, 2013 and 2016 for each of "12",
// "14", "15", "16" found in the last line: none to four rows. Otherwise exactly
// one row from the second-to-last line ("" when there are fewer than two lines):
// kUnrecognisedRow without "WPS", else WPS2016 for "10.", WPS2013 for "9.",
// WPS2010 for "6.", WPS2007 for "1.0" without "1.0.0.0", WPS2003 for "1.0.0.0",
// and "WPS---" for any other. All tests are case-sensitive substring tests.
std::vector<std::string> ClassifyVersion(const std::vector<std::string>& metadataLines);

}  // namespace edorix::detect
