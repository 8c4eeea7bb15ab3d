#include "platform/office/libreoffice/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace edorix::platform::office {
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

// The build of the office ("40(Build:2)"), as its version file states it; empty when unknown.
std::string officeBuildId(const std::string& programFolder) {
  std::ifstream in(programFolder + "/versionrc");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("buildid=", 0) == 0) return line.substr(8);
  }
  return {};
}

// The settings an office of Edorix starts with. A hidden office never locks, backs up,
// auto-saves or runs macros, never updates a link, refuses every link of a document to
// other content (pictures, included files, frames: no trusted location is configured, so
// every document counts as untrusted), and prints only the active sheet of a workbook.
// Marking the profile as already used by this version spares every new profile the
// office's graphics self-test of several seconds.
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
    xml += item("/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "3");
    xml += item("/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks",
                "true");
    // Never: 2 in Writer's scale of link updates, 1 in Calc's.
    xml += item("/org.openoffice.Office.Writer/Content/Update", "Link", "2");
    xml += item("/org.openoffice.Office.Calc/Content/Update", "Link", "1");
    xml += item("/org.openoffice.Office.Calc/Print/Other", "AllSheets", "false");
  }
  xml += "</oor:items>\n";
  return xml;
}

// Writes all of `text` to `fd`; false when it cannot.
bool writeText(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// True when a plain file `name` stands in `folder`; a link or anything else standing
// there goes as itself.
bool hasPlainFile(const PrivateFolder& folder, const char* name) {
  struct stat info {};
  if (::fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(info.st_mode)) return true;
  folder.remove(name);
  return false;
}

// Writes `text` as the new file `name` in `folder`; false and *error when it cannot.
bool writeNewFile(const PrivateFolder& folder, const char* name, const std::string& text,
                  std::string* error) {
  const UniqueFd out(
      ::openat(folder.fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out || !writeText(out.get(), text)) {
    *error = "cannot write " + folder.pathOf(name);
    return false;
  }
  return true;
}

bool prepare(const PrivateFolder& folder, const std::string& programFolder, bool hidden,
             std::string* error) {
  const auto user = folder.folder("user", error);
  if (!user) {
    *error = "cannot create the office profile " + folder.path() + ": " + *error;
    return false;
  }
  constexpr const char* kSettings = "registrymodifications.xcu";
  // A hidden office's settings are written anew at every start, so that what a document
  // or an earlier version left there never weakens them; a visible office keeps the
  // settings its user made.
  if (hidden) user->remove(kSettings);
  if (!hasPlainFile(*user, kSettings) &&
      !writeNewFile(*user, kSettings, configuration(programFolder, hidden), error))
    return false;
  // A profile whose extension folder does not carry the office's build has it cleaned on
  // the office's first start, which then ends and asks to be started again. Stamped here,
  // the first start is the only one: one office process instead of two, and a visible
  // office does not drop its display connections to start over.
  const auto extensions = user->folder("extensions", error);
  if (!extensions) return false;
  if (hasPlainFile(*extensions, "buildid")) return true;
  const std::string build = officeBuildId(programFolder);  // unknown: it starts twice, no harm
  return build.empty() || writeNewFile(*extensions, "buildid", build, error);
}

// Opens the lock file `name` of a profile slot, made when missing; a link or anything
// else that is not a plain file goes as itself first.
UniqueFd openLockFile(const PrivateFolder& root, const std::string& name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFd fd(::openat(root.fd(), name.c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat info {};
    if (fd && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) return fd;
    if (!root.remove(name)) break;
  }
  return {};
}

}  // namespace

HiddenProfile::HiddenProfile(PrivateFolder root, PrivateFolder folder, std::string programFolder,
                             UniqueFd lock)
    : m_root(std::move(root)),
      m_folder(std::move(folder)),
      m_programFolder(std::move(programFolder)),
      m_lock(std::move(lock)) {}

std::optional<HiddenProfile> HiddenProfile::acquire(const std::string& root,
                                                    const std::string& programFolder,
                                                    std::string* error) {
  auto rootFolder = PrivateFolder::openRoot(root, error);
  if (!rootFolder) {
    *error = "cannot create office profiles in " + root + ": " + *error;
    return std::nullopt;
  }
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const std::string name = "hidden-" + std::to_string(slot);
    UniqueFd lock = openLockFile(*rootFolder, name + ".lock");
    if (!lock) {
      *error = "cannot create office profiles in " + root;
      return std::nullopt;
    }
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
    auto folder = rootFolder->folder(name, error);
    if (!folder || !prepare(*folder, programFolder, true, error)) return std::nullopt;
    return HiddenProfile(std::move(*rootFolder), std::move(*folder), programFolder,
                         std::move(lock));
  }
  *error = "every office profile in " + root + " is in use";
  return std::nullopt;
}

std::optional<PrivateFolder> HiddenProfile::freshWorkFolder(std::string* error) const {
  return m_folder.freshFolder("work", error);
}

std::optional<PrivateFolder> HiddenProfile::freshTemporaryFolder(std::string* error) const {
  return m_folder.freshFolder("tmp", error);
}

void HiddenProfile::sweepFreeSlots(const std::string& root) {
  std::string error;
  const auto rootFolder = PrivateFolder::openRoot(root, &error);
  if (!rootFolder) return;
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    const std::string name = "hidden-" + std::to_string(slot);
    struct stat info {};
    if (::fstatat(rootFolder->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const UniqueFd lock = openLockFile(*rootFolder, name + ".lock");
    if (!lock || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;  // an office runs there
    if (const auto folder = rootFolder->folder(name, &error)) {
      folder->remove("work");
      folder->remove("tmp");
    }
  }
}

void HiddenProfile::reset() {
  m_folder.removeSelf();
  std::string ignored;
  if (auto folder = m_root.folder(m_folder.name(), &ignored)) {
    m_folder = std::move(*folder);
    prepare(m_folder, m_programFolder, true, &ignored);
  }
}

std::optional<std::string> visibleProfile(const std::string& root, const std::string& programFolder,
                                          std::string* error) {
  const auto rootFolder = PrivateFolder::openRoot(root, error);
  const auto folder = rootFolder ? rootFolder->folder("visible", error) : std::nullopt;
  if (!folder || !prepare(*folder, programFolder, false, error)) return std::nullopt;
  return folder->path();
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
