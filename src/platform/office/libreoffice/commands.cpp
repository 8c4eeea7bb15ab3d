#include "platform/office/libreoffice/commands.h"

#include <rtl/digest.h>

#include <algorithm>
#include <string_view>

#include "platform/office/libreoffice/profile.h"

namespace edorix::platform::office {

std::vector<std::string> officeCommandLine(const OfficeLaunch& launch) {
  std::vector<std::string> argv;
  if (launch.visible) {
    // The start script, as a user starts the office: it shows its windows.
    argv = {launch.programFolder + "/soffice", "--nologo", "--norestore"};
  } else {
    argv = {launch.programFolder + "/soffice.bin",
            "--headless",
            "--invisible",
            "--nologo",
            "--norestore",
            "--nodefault",
            "--nolockcheck"};
  }
  argv.push_back("-env:UserInstallation=" + fileUrl(launch.profileFolder));
  argv.push_back("--accept=" + pipeConnection(launch.pipeName) +
                 ";urp;StarOffice.ComponentContext");
  return argv;
}

std::vector<std::string> hiddenOfficeEnvironment(const std::vector<std::string>& parent) {
  constexpr std::string_view kTunables = "GLIBC_TUNABLES=";
  constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
  std::vector<std::string> environment = parent;
  const auto tunables =
      std::find_if(environment.begin(), environment.end(),
                   [&](const std::string& v) { return v.starts_with(kTunables); });
  if (tunables == environment.end()) {
    environment.push_back(std::string(kTunables) + std::string(kHugePages));
  } else if (tunables->find("glibc.malloc.hugetlb=") == std::string::npos) {
    *tunables += tunables->size() == kTunables.size() ? "" : ":";
    *tunables += kHugePages;
  }
  return environment;
}

std::string pipeConnection(const std::string& pipeName) { return "pipe,name=" + pipeName; }

std::string pipeSocketPath(const std::string& pipeName, unsigned uid) {
  return "/tmp/OSL_PIPE_" + std::to_string(uid) + "_" + pipeName;
}

std::string singleOfficePipeName(const std::string& profileUrl) {
  std::string utf16;
  for (const unsigned char c : profileUrl) {  // a file URL is ASCII: its escapes included
    utf16.push_back(static_cast<char>(c));
    utf16.push_back('\0');
  }
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5] = {};
  rtl_digest_MD5(utf16.data(), static_cast<sal_uInt32>(utf16.size()), digest, sizeof digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "SingleOfficeIPC_";
  for (const sal_uInt8 byte : digest) {
    if (byte >= 16) name += kHex[byte >> 4];
    name += kHex[byte & 15];
  }
  return name;
}

PropertyList loadProperties(bool visible) {
  return {{"Hidden", !visible},
          {"UpdateDocMode", kUpdateDocModeNoUpdate},
          {"MacroExecMode", kMacroExecModeNeverExecute}};
}

std::string pdfExportFilter(AutomationKind kind) {
  switch (kind) {
    case AutomationKind::Excel:
      return "calc_pdf_Export";
    case AutomationKind::Word:
      return "writer_pdf_Export";
    case AutomationKind::PowerPoint:
      return "impress_pdf_Export";
  }
  return {};
}

PropertyList pdfExportProperties(AutomationKind kind) {
  return {{"FilterName", pdfExportFilter(kind)}};
}

PropertyList pdfFilterData() { return {{"ExportBookmarks", false}}; }

PropertyList printProperties(const PrintJob& job) {
  PropertyList properties;
  if (job.copyCount) {
    properties.push_back({"CopyCount", static_cast<std::int16_t>(*job.copyCount)});
  }
  if (job.collate) properties.push_back({"Collate", *job.collate});
  properties.push_back({"Wait", true});
  return properties;
}

std::vector<ConfigurationItem> presentationPrintConfiguration(bool printHiddenSlides,
                                                              bool fitToPage) {
  return {{"/org.openoffice.Office.Impress/Print/Other", "HiddenPage", printHiddenSlides},
          {"/org.openoffice.Office.Impress/Print/Page", "PageSize", fitToPage}};
}

}  // namespace edorix::platform::office
