#include "platform/office/libreoffice/commands.h"

#include <rtl/digest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

namespace {

// The value of `name` in `environment`; nullopt when it is not set.
std::optional<std::string> variable(const std::vector<std::string>& environment,
                                    std::string_view name) {
  for (const auto& entry : environment) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> jailCommandLine(const JailLaunch& jail,
                                         const std::vector<std::string>& office) {
  std::vector<std::string> argv = {jail.jailProgram, "--unshare-all", "--die-with-parent",
                                   "--ro-bind",      "/usr",          "/usr"};
  // The top-level folders of programs and libraries: links into /usr on a merged system,
  // folders of their own on an older one.
  for (const char* top : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    struct stat info {};
    if (::lstat(top, &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      std::array<char, 256> target{};
      const ssize_t length = ::readlink(top, target.data(), target.size() - 1);
      if (length > 0)
        argv.insert(argv.end(), {"--symlink", std::string(target.data(), length), top});
    } else if (S_ISDIR(info.st_mode)) {
      argv.insert(argv.end(), {"--ro-bind", top, top});
    }
  }
  // An office installed outside /usr (in /opt) brings its installation folder.
  if (!jail.programFolder.starts_with("/usr/")) {
    const std::string installation = jail.programFolder + "/..";
    argv.insert(argv.end(), {"--ro-bind", installation, installation});
  }
  // What the office and its libraries read of /etc: its own configuration, the fonts and
  // their cache, the loader's cache, the time zone, the paper size a new page takes (A4 or
  // Letter, which changes a document's pages); and whether the system gives huge pages,
  // without which the C library does not ask for them (a start a fifth slower). No
  // accounts, no user data.
  for (const char* path : {"/etc/libreoffice", "/etc/fonts", "/etc/ld.so.cache", "/etc/localtime",
                           "/etc/alternatives", "/etc/papersize", "/etc/libpaper.d",
                           "/var/cache/fontconfig", "/sys/kernel/mm/transparent_hugepage"}) {
    argv.insert(argv.end(), {"--ro-bind-try", path, path});
  }
  for (const auto& path : jail.readOnly) argv.insert(argv.end(), {"--ro-bind-try", path, path});
  argv.insert(argv.end(), {"--proc", "/proc", "--dev", "/dev"});
  if (jail.temporaryBytes > 0)
    argv.insert(argv.end(), {"--size", std::to_string(jail.temporaryBytes)});
  argv.insert(argv.end(), {"--tmpfs", "/tmp", "--bind", jail.profileFolder, jail.profileFolder});
  for (const auto& socket : jail.sockets) argv.insert(argv.end(), {"--bind", socket, socket});
  argv.insert(argv.end(), {"--chdir", "/tmp"});
  if (jail.infoFd >= 0) argv.insert(argv.end(), {"--info-fd", std::to_string(jail.infoFd)});
  argv.push_back("--");
  argv.insert(argv.end(), office.begin(), office.end());
  return argv;
}

std::vector<std::string> jailedEnvironment(const std::vector<std::string>& parent) {
  std::vector<std::string> environment;
  for (const auto& entry : hiddenOfficeEnvironment(parent)) {
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    const bool kept = name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") ||
                      name == "TZ" || name == "HOME" || name == "PAPERSIZE" ||
                      name == "PAPERCONF" || name == "GLIBC_TUNABLES" || name == "CUPS_SERVER" ||
                      name == "CUPS_SERVERROOT" || name.starts_with("SAL_");
    if (kept) environment.push_back(entry);
  }
  environment.push_back("TMPDIR=/tmp");
  environment.push_back("PATH=/usr/bin:/bin");
  return environment;
}

JailUserSettings jailUserSettings(const std::vector<std::string>& environment) {
  JailUserSettings settings;
  std::string socket = "/run/cups/cups.sock";
  if (const auto server = variable(environment, "CUPS_SERVER"); server && server->starts_with('/'))
    socket = *server;
  struct stat info {};
  if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
    settings.sockets.push_back(socket);
  const auto root = variable(environment, "CUPS_SERVERROOT");
  settings.readOnly.push_back(root && root->starts_with('/') ? *root : "/etc/cups/client.conf");
  if (const auto home = variable(environment, "HOME"); home && home->starts_with('/')) {
    for (const char* own : {"/.cups", "/.fonts", "/.local/share/fonts", "/.config/fontconfig"})
      settings.readOnly.push_back(*home + own);
  }
  return settings;
}

std::string pipeConnection(const std::string& pipeName) { return "pipe,name=" + pipeName; }

std::string pipeSocketPath(const std::string& pipeName, unsigned uid) {
  return "/tmp/OSL_PIPE_" + std::to_string(uid) + "_" + pipeName;
}

std::string jailedPipeSocketPath(const std::string& pipeName) {
  return "/tmp/OSL_PIPE_" + pipeName;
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
