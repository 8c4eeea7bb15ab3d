#pragma once

#include <string>
#include <utility>
#include <vector>

namespace edorix::test {

// One member of a zip package built for a test.
struct ZipMember {
  std::string name;
  std::string data;
  bool folderEntry = false;  // MS-DOS directory attribute (0x10) set, no data
};

// Writes a zip package with minizip's zip interface, members in the given order.
// Returns false when the package could not be written.
bool writeZip(const std::string& path, const std::vector<ZipMember>& members);

// A minimal Office package: [Content_Types].xml and docProps/app.xml with `appXml`.
bool writeOfficePackage(const std::string& path, const std::string& appXml);

// docProps/app.xml text with the given Application and AppVersion children.
std::string appXml(const std::string& application, const std::string& appVersion);

}  // namespace edorix::test
