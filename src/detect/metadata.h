#pragma once

#include <string>
#include <vector>

#include "detect/xml_document.h"

// The metadata reader: the lines of the metadata list List9 from the extended
// properties (docProps/app.xml) of an unpacked package.
namespace edorix::detect {

// One line per child node of the document element, "<name>:<text>", each one
// preceded by the year markers of its text: "2007" when the text contains "12",
// "2010" for "14", "2013" for "15", "2016" for "16", independently and in that
// order. Empty when the document has no document element.
std::vector<std::string> metadataLines(const XmlDocument& document);

// metadataLines() of the file at `metadataFile`; empty when it is missing or not
// well-formed.
std::vector<std::string> readMetadataLines(const std::string& metadataFile);

}  // namespace edorix::detect
