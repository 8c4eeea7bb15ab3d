/*
 * Builds the metadata lines from the children of the document element, each one preceded by the
 * year markers its text contains.
 */
#include "detect/metadata.h"

#include "detect/classify.h"

namespace edorix::detect {

std::vector<std::string> metadataLines(const XmlDocument& document) {
  std::vector<std::string> lines;
  for (const XmlNode& node : document.childNodes()) {
    for (const auto& [number, year] : kYearNumbers)
      if (node.text.find(number) != std::string::npos) lines.emplace_back(year);
    lines.push_back(node.name + ":" + node.text);
  }
  return lines;
}

std::vector<std::string> readMetadataLines(const std::string& metadataFile) {
  return metadataLines(XmlDocument::load(metadataFile));
}

}  // namespace edorix::detect
