/*
 * Turns the metadata lines of one document into its version rows. The first line containing
 * "Micro" supplies a name, and one year row is added for each year number found in the last line;
 * otherwise the second-to-last line is matched against WPS version numbers. isLegacyPath
 * separately recognises the old binary endings by their last four bytes.
 */
#include "detect/classify.h"

#include <string_view>

namespace edorix::detect {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first `count` characters of UTF-8 `text`; a character is a lead byte with
// its continuation bytes, so a cut never splits one.
std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // The count is compared before it grows, so the cut lands on the lead byte of character count
    // + 1: for "ab" with count 1, 'b' is reached with the count at 1 and "a" is returned.
    if (!continuation && characters++ == count) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

std::string wpsRow(std::string_view line) {
  if (!contains(line, "WPS")) return kUnrecognisedRow;
  if (contains(line, "10.")) return "WPS2016";
  if (contains(line, "9.")) return "WPS2013";
  if (contains(line, "6.")) return "WPS2010";
  if (contains(line, "1.0") && !contains(line, "1.0.0.0")) return "WPS2007";
  if (contains(line, "1.0.0.0")) return "WPS2003";
  return "WPS---";
}

}  // namespace

bool isLegacyPath(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string_view ending = std::string_view(path).substr(path.size() - 4);
  return ending == ".doc" || ending == ".DOC" || ending == ".xls" || ending == ".XLS";
}

std::vector<std::string> ClassifyVersion(const std::vector<std::string>& metadataLines) {
  constexpr std::size_t kNameCharacters = 50;

  std::vector<std::string> rows;
  for (const std::string& line : metadataLines) {
    if (!contains(line, "Micro")) continue;
    const auto colon = line.find(':');
    const std::string_view after = colon == std::string::npos
                                       ? std::string_view(line)
                                       : std::string_view(line).substr(colon + 1);
    const std::string name = firstCharacters(after, kNameCharacters);
    // The loop stands on one of the lines, so the list is non-empty and back() has an element.
    const std::string& last = metadataLines.back();
    for (const auto& [number, year] : kYearNumbers)
      if (contains(last, number)) rows.push_back(name + year);
    // Only the first "Micro" line is used, and it returns even when no year matched.
    return rows;
  }
  const std::size_t count = metadataLines.size();
  // With fewer than two lines the empty view has no "WPS" and gives kUnrecognisedRow.
  rows.push_back(wpsRow(count < 2 ? std::string_view() : metadataLines[count - 2]));
  return rows;
}

}  // namespace edorix::detect
