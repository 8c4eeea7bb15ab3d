#include "platform/office/libreoffice/read_only.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/fs.h"

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxLockBytes = 65536;

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Host names compare without letter case, and a short name matches its full name.
bool sameHost(const std::string& a, const std::string& b) {
  const std::string x = lower(a);
  const std::string y = lower(b);
  return !x.empty() && (x == y || x.substr(0, x.find('.')) == y.substr(0, y.find('.')));
}

std::string thisHost() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// A profile URL as a plain path: escapes decoded, no trailing slash.
std::string profilePath(const std::string& url) {
  std::string text = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  std::string path;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(text[i]);
    }
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string> nulSeparated(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto end = text.find('\0', begin);
    parts.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return parts;
}

// The profile an office process runs on: the one its command line names, else the
// default profile in the home folder of the process.
std::string processProfile(const std::string& procFolder, const std::vector<std::string>& argv) {
  const std::string option = "-env:UserInstallation=";
  for (const auto& arg : argv) {
    if (arg.rfind(option, 0) == 0) return profilePath(arg.substr(option.size()));
  }
  std::string home;
  for (const auto& variable : nulSeparated(readSmallFile(procFolder + "/environ", 1 << 20))) {
    if (variable.rfind("HOME=", 0) == 0) home = variable.substr(5);
  }
  if (home.empty() && std::getenv("HOME")) home = std::getenv("HOME");
  return home + "/.config/libreoffice/4";
}

// True when a running office process (soffice, soffice.bin, oosplash) uses `profile`.
bool officeRunsOn(const std::string& profile) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto argv = nulSeparated(readSmallFile(entry.path().string() + "/cmdline", 1 << 16));
    if (argv.empty()) continue;  // a zombie, or gone meanwhile
    const std::string program = fs::path(argv[0]).filename().string();
    if (program.rfind("soffice", 0) != 0 && program != "oosplash") continue;
    if (processProfile(entry.path().string(), argv) == profile) return true;
  }
  return false;
}

}  // namespace

bool fileIsReadOnly(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return true;
  return geteuid() == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string lockFilePath(const std::string& documentPath) {
  const fs::path path(documentPath);
  return (path.parent_path() / (".~lock." + path.filename().string() + "#")).string();
}

std::optional<OfficeLock> parseOfficeLock(const std::string& text) {
  std::vector<std::string> fields(1);
  bool ended = false;
  for (std::size_t i = 0; i < text.size() && !ended; ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      fields.back().push_back(text[++i]);
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == ';') {
      ended = true;
    } else {
      fields.back().push_back(c);
    }
  }
  if (!ended || fields.size() < 5) return std::nullopt;
  OfficeLock lock;
  lock.user = fields[1].empty() ? fields[0] : fields[1];
  lock.host = fields[2];
  lock.profile = fields[4];
  return lock;
}

bool lockedByAnotherOffice(const std::string& path) {
  const std::string lockPath = lockFilePath(path);
  struct stat info {};
  if (lstat(lockPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const auto lock = parseOfficeLock(readSmallFile(lockPath, kMaxLockBytes));
  if (!lock) return false;
  if (!sameHost(lock->host, thisHost())) return true;
  return officeRunsOn(profilePath(lock->profile));
}

}  // namespace edorix::platform::office
