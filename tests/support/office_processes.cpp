#include "support/office_processes.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/fs.h"

namespace edorix::test {

namespace {
constexpr std::string_view kJailProgram = "/usr/bin/bwrap";
}  // namespace

std::vector<pid_t> processesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = platform::readSmallFile(entry.path() / "cmdline");
    // A zombie has an empty command line: it no longer counts as a process left behind.
    // The jail around an office names what the office's own command line names; it goes
    // with the office, so the office alone counts.
    if (cmdline.find(text) != std::string::npos && !cmdline.starts_with(kJailProgram))
      found.push_back(std::stoi(name));
  }
  return found;
}

int signalProcessesMentioning(const std::string& text, int signal) {
  int count = 0;
  for (const pid_t pid : processesMentioning(text)) {
    if (kill(pid, signal) == 0) ++count;
  }
  return count;
}

namespace {

// The pipe the office `office` accepts connections on, from the --accept=pipe,name=...
// argument of its command line; empty when it names none.
std::string officePipeName(pid_t office) {
  const std::string cmdline =
      platform::readSmallFile("/proc/" + std::to_string(office) + "/cmdline");
  const std::string marker = "--accept=pipe,name=";
  const auto at = cmdline.find(marker);
  if (at == std::string::npos) return {};
  const auto from = at + marker.size();
  return cmdline.substr(from, cmdline.find_first_of(std::string(";\0", 2), from) - from);
}

}  // namespace

std::string officePipeSocket(pid_t office) {
  // The UNO runtime places the socket at /tmp/OSL_PIPE_<uid>_<name>; for a jailed office
  // that is the link to the socket in the jail.
  const std::string pipe = officePipeName(office);
  return pipe.empty() ? std::string() : "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe;
}

std::vector<std::string> listeningSockets(pid_t office) {
  std::vector<std::string> inodes;
  std::error_code ec;
  const std::string fds = "/proc/" + std::to_string(office) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  // Num RefCount Protocol Flags Type St Inode Path; listening sockets have flag 00010000.
  // The office's own table: a jailed office has a network of its own.
  std::vector<std::string> paths;
  std::ifstream table("/proc/" + std::to_string(office) + "/net/unix");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (flags == "00010000" && !path.empty() &&
        std::find(inodes.begin(), inodes.end(), inode) != inodes.end()) {
      paths.push_back(path);
    }
  }
  return paths;
}

long unreadBytesSentTo(pid_t office) {
  const std::string socketPath = officePipeSocket(office);
  if (socketPath.empty()) return -1;
  // The name the socket has in a jailed office's /tmp, where the office's user has no number.
  const std::string jailedPath = "/tmp/OSL_PIPE_" + officePipeName(office);
  long unread = -1;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sun_family != AF_UNIX ||
        (socketPath != peer.sun_path && jailedPath != peer.sun_path)) {
      continue;
    }
    int queued = 0;
    if (ioctl(fd, SIOCOUTQ, &queued) == 0) unread = std::max(unread, 0L) + queued;
  }
  return unread;
}

}  // namespace edorix::test
