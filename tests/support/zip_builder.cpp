#include "support/zip_builder.h"

#include <minizip/zip.h>

namespace edorix::test {

bool writeZip(const std::string& path, const std::vector<ZipMember>& members) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const auto& member : members) {
    zip_fileinfo info{};
    info.external_fa = member.folderEntry ? 0x10 : 0;
    ok = ok && zipOpenNewFileInZip64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
    if (!member.data.empty())
      ok = ok && zipWriteInFileInZip(zip, member.data.data(),
                                     static_cast<unsigned>(member.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string appXml(const std::string& application, const std::string& appVersion) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>" +
         application +
         "</Application><DocSecurity>0</DocSecurity>"
         "<AppVersion>" +
         appVersion + "</AppVersion></Properties>";
}

bool writeOfficePackage(const std::string& path, const std::string& appXmlText) {
  return writeZip(path, {{"[Content_Types].xml", "<Types/>"}, {"docProps/app.xml", appXmlText}});
}

}  // namespace edorix::test
