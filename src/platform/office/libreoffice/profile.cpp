#include "platform/office/libreoffice/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxSlots = 64;

std::string item(const char* path, const char* prop, const char* value) {
  return std::string("<item oor:path=\"") + path + "\"><prop oor:name=\"" + prop +
         "\" oor:op=\"fuse\"><value>" + value + "</value></prop></item>\n";
}

// The office's version ("7.4"), as its shared configuration states it; empty when unknown.
std::string officeVersion(const std::string& programFolder) {
  std::ifstream in(programFolder + "/../share/registry/main.xcd", std::ios::binary);
  const std::string xcd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto prop = xcd.find("<prop oor:name=\"ooSetupVersion\">");
  const auto begin = xcd.find("<value>", prop);
  const auto end = xcd.find("</value>", begin);
  if (prop == std::string::npos || begin == std::string::npos || end == std::string::npos)
    return {};
  return xcd.substr(begin + 7, end - begin - 7);
}

// The settings an office of Edorix starts with. A hidden office never locks, backs up,
// auto-saves or runs macros, and prints only the active sheet of a workbook. Marking
// the profile as already used by this version spares every new profile the office's
// graphics self-test of several seconds.
std::string configuration(const std::string& programFolder, bool hidden) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  if (const std::string version = officeVersion(programFolder); !version.empty()) {
    xml += item("/org.openoffice.Setup/Product", "ooSetupLastVersion", version.c_str());
  }
  xml += item("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false");
  xml += item("/org.openoffice.Office.Common/Misc", "FirstRun", "false");
  xml += item("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false");
  xml += item("/org.openoffice.Office.Recovery/RecoveryInfo", "Enabled", "false");
  xml += item("/org.openoffice.Office.Common/Save/Document", "CreateBackup", "false");
  if (hidden) {
    xml += item("/org.openoffice.Office.Common/Misc", "UseDocumentOOoLockFile", "false");
    xml += item("/org.openoffice.Office.Common/Misc", "UseDocumentSystemFileLocking", "false");
    xml +=
        item("/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "true");
    xml += item("/org.openoffice.Office.Calc/Print/Other", "AllSheets", "false");
  }
  xml += "</oor:items>\n";
  return xml;
}

bool prepare(const std::string& folder, const std::string& programFolder, bool hidden,
             std::string* error) {
  std::error_code ec;
  fs::create_directories(folder + "/user", ec);
  if (ec) {
    *error = "cannot create the office profile " + folder + ": " + ec.message();
    return false;
  }
  const std::string file = folder + "/user/registrymodifications.xcu";
  if (fs::exists(file, ec)) return true;
  std::ofstream out(file, std::ios::binary);
  out << configuration(programFolder, hidden);
  if (!out.flush()) {
    *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace

HiddenProfile::HiddenProfile(std::string path, std::string programFolder, int lockFd)
    : m_path(std::move(path)), m_programFolder(std::move(programFolder)), m_lockFd(lockFd) {}

HiddenProfile::HiddenProfile(HiddenProfile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_programFolder(std::move(other.m_programFolder)),
      m_lockFd(other.m_lockFd) {
  other.m_lockFd = -1;
}

HiddenProfile& HiddenProfile::operator=(HiddenProfile&& other) noexcept {
  if (this != &other) {
    if (m_lockFd >= 0) close(m_lockFd);
    m_path = std::move(other.m_path);
    m_programFolder = std::move(other.m_programFolder);
    m_lockFd = other.m_lockFd;
    other.m_lockFd = -1;
  }
  return *this;
}

HiddenProfile::~HiddenProfile() {
  if (m_lockFd >= 0) close(m_lockFd);  // releases the slot
}

std::optional<HiddenProfile> HiddenProfile::acquire(const std::string& root,
                                                    const std::string& programFolder,
                                                    std::string* error) {
  std::error_code ec;
  fs::create_directories(root, ec);
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const std::string path = root + "/hidden-" + std::to_string(slot);
    const int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = "cannot create office profiles in " + root;
      return std::nullopt;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    HiddenProfile profile(path, programFolder, fd);
    if (!prepare(path, programFolder, true, error)) return std::nullopt;
    return profile;
  }
  *error = "every office profile in " + root + " is in use";
  return std::nullopt;
}

void HiddenProfile::reset() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
  std::string ignored;
  prepare(m_path, m_programFolder, true, &ignored);
}

std::optional<std::string> visibleProfile(const std::string& root, const std::string& programFolder,
                                          std::string* error) {
  const std::string path = root + "/visible";
  if (!prepare(path, programFolder, false, error)) return std::nullopt;
  return path;
}

std::string fileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

}  // namespace edorix::platform::office
