// The subsystems use each other only downwards: every `#include "…"` of the sources
// crosses to another part only along an edge of the table below. A new arrow is a
// decision to write down here, not an accident; an arrow that runs back up (the print
// panel reaching into the conversion job, say) fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace edorix::test {
namespace {

namespace fs = std::filesystem;

// What each part may include besides itself; a part is a folder of src/ (its ui/ and
// exe/ apart, platform's office, its LibreOffice backend, cups and ui apart).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"app", {"platform/office"}},
    {"app/exe",
     {"app", "app/ui", "cli", "platform", "platform/cups", "platform/ui", "platform/office",
      "platform/office/libreoffice"}},
    {"app/ui",
     {"app", "convert", "convert/ui", "detect/ui", "doclist/ui", "platform", "platform/office",
      "platform/ui", "printopts", "printopts/ui"}},
    // The command line builds its own services, as the program's entry does for the window.
    {"cli",
     {"app", "convert", "detect", "doclist", "platform", "platform/cups", "platform/office",
      "platform/office/libreoffice", "printopts"}},
    {"convert", {"platform", "platform/office", "printopts"}},
    {"convert/ui", {"convert", "platform", "platform/ui", "printopts"}},
    {"detect", {"platform"}},
    {"detect/ui", {"detect", "platform", "platform/ui"}},
    {"doclist", {"platform"}},
    {"doclist/ui", {"doclist", "platform", "platform/office", "platform/ui"}},
    {"platform", {}},
    {"platform/cups", {"platform"}},
    {"platform/office", {"platform"}},
    // The backend is given the printers; it never asks CUPS itself.
    {"platform/office/libreoffice", {"platform", "platform/office"}},
    {"platform/ui", {"platform"}},
    {"printopts", {"platform", "platform/office"}},
    {"printopts/ui", {"platform", "platform/office", "platform/ui", "printopts"}},
};

std::string partOf(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& part : relative.parent_path()) parts.push_back(part.string());
  if (parts.empty()) return "?";
  if (parts[0] == "platform") {
    if (parts.size() >= 3 && parts[1] == "office" && parts[2] == "libreoffice")
      return "platform/office/libreoffice";
    if (parts.size() >= 2) return "platform/" + parts[1];
    return "platform";
  }
  if (parts.size() >= 2) return parts[0] + "/" + parts[1];
  return parts[0];
}

TEST(Layering, IncludesCrossBetweenPartsOnlyAlongTheAllowedEdges) {
  const fs::path src = fs::path(fixturesFolder()).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path path = entry.path();
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    ++files;
    const std::string from = partOf(fs::relative(path, src));
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const fs::path target = match[1].str();
      if (!fs::exists(src / target)) continue;  // a header of the generated UNO types
      const std::string to = partOf(target);
      if (to == from) continue;
      const auto allowed = kAllowed.find(from);
      ASSERT_NE(allowed, kAllowed.end()) << "a part the table does not know: " << from;
      EXPECT_TRUE(allowed->second.count(to))
          << fs::relative(path, src).string() << " includes " << target.string() << " (" << from
          << " -> " << to << ")";
    }
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace edorix::test
