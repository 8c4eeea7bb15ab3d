#include "support/private_cups.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace fs = std::filesystem;

namespace edorix::test {
namespace {

constexpr const char* kServerBin = "/usr/lib/cups";
constexpr const char* kBackend = "pdf-folder";

// The backend of the private queue: each job becomes <folder>/job-<id>.pdf, the folder
// being the path of the device URI. Ghostscript turns what the driver's filters made
// (PostScript for the cups-pdf driver) into PDF, as the cups-pdf backend does; the file
// gets its final name only once it is complete.
constexpr const char* kBackendScript = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'file pdf-folder "Unknown" "PDF folder"'; exit 0; fi
folder=${DEVICE_URI#pdf-folder:}
part="$folder/.job-$1.part"
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$part" "${6:--}" || exit 1
mv "$part" "$folder/job-$1.pdf"
)";

// An administration program of CUPS: in /usr/sbin, which a user's PATH may lack.
std::string sbin(const std::string& name) {
  const std::string path = "/usr/sbin/" + name;
  return access(path.c_str(), X_OK) == 0 ? path : name;
}

std::string tail(const std::string& text, std::size_t length = 1500) {
  return text.size() > length ? text.substr(text.size() - length) : text;
}

}  // namespace

PrivateCups::PrivateCups() {
  // When the scheduler runs as root, its filters run as the user lp and must reach the
  // spool inside this folder.
  fs::permissions(m_root.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  // The scheduler gives the spool and the temporary folder inside it the owners its
  // filters need; it does not start without them.
  for (const char* folder :
       {"conf", "bin/backend", "spool/tmp", "cache", "state", "log", "out", "client", "home"}) {
    fs::create_directories(m_root / folder);
  }
}

PrivateCups::~PrivateCups() {
  stop();
  for (auto it = m_savedEnvironment.rbegin(); it != m_savedEnvironment.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
}

void PrivateCups::setEnvironment(const char* name, const char* value) {
  const char* previous = std::getenv(name);
  m_savedEnvironment.emplace_back(name,
                                  previous ? std::optional<std::string>(previous) : std::nullopt);
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

std::string PrivateCups::start(const std::string& queue, const std::string& ppd) {
  if (access(sbin("cupsd").c_str(), X_OK) != 0) return "no CUPS scheduler (package cups)";
  if (access(ppd.c_str(), R_OK) != 0) return "no printer driver " + ppd;
  if (runProgram({"gs", "--version"}).status != 0) return "no Ghostscript (package ghostscript)";

  // The scheduler's own programs, except the backend of the private queue.
  for (const char* folder : {"daemon", "filter", "cgi-bin", "driver", "monitor", "notifier"}) {
    const std::string system = std::string(kServerBin) + "/" + folder;
    if (fs::exists(system))
      fs::create_directory_symlink(system, m_root / ("bin/" + std::string(folder)));
  }
  const std::string backend = m_root / ("bin/backend/" + std::string(kBackend));
  writeFile(backend, kBackendScript);
  // Owner-only: a scheduler running as root runs the backend as root too.
  fs::permissions(backend, fs::perms::owner_all);
  writeFile(m_root / "conf/cups-files.conf",
            "ServerRoot " + (m_root / "conf") + "\nServerBin " + (m_root / "bin") +
                "\nRequestRoot " + (m_root / "spool") + "\nCacheDir " + (m_root / "cache") +
                "\nStateDir " + (m_root / "state") + "\nTempDir " + (m_root / "spool/tmp") +
                "\nErrorLog " + errorLog() + "\nAccessLog " + (m_root / "log/access_log") +
                "\nPageLog " + (m_root / "log/page_log") + "\nPrintcap " +
                (m_root / "conf/printcap") + "\n");
  writeFile(m_root / "conf/cupsd.conf",
            "Listen " + (m_root / "cups.sock") +
                "\nLogLevel info\nBrowsing No\nBrowseLocalProtocols none\nDefaultShared No\n"
                "WebInterface No\nDefaultAuthType None\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");

  if (std::string problem = launch(); !problem.empty()) return problem;
  setEnvironment("CUPS_SERVER", (m_root / "cups.sock").c_str());
  setEnvironment("CUPS_SERVERROOT", (m_root / "client").c_str());
  setEnvironment("HOME", (m_root / "home").c_str());
  setEnvironment("PRINTER", nullptr);
  setEnvironment("LPDEST", nullptr);
  const bool running = waitUntil(
      [this] {
        return runProgram({"lpstat", "-r"}).output.find("scheduler is running") !=
                   std::string::npos ||
               hasEnded();
      },
      std::chrono::seconds(20));
  if (!running || hasEnded()) {
    const std::string what = hasEnded() ? "ended while starting" : "did not answer";
    stop();
    return "the private CUPS scheduler " + what + ": " +
           tail(readFile(errorLog()) + readFile(m_root / "log/cupsd.out"));
  }
  std::string problem = addQueue(queue, ppd);
  if (!problem.empty()) stop();
  return problem;
}

std::string PrivateCups::addQueue(const std::string& queue, const std::string& ppd) {
  const ProgramRun added = runProgram({sbin("lpadmin"), "-p", queue, "-E", "-v",
                                       std::string(kBackend) + ":" + pdfFolder(), "-P", ppd});
  if (added.status != 0)
    return "cannot add the queue " + queue + ": " + added.output + added.errors;
  if (!waitUntil(
          [&] {
            return runProgram({"lpstat", "-p", queue}).status == 0;
          },
          std::chrono::seconds(10)))
    return "the new queue " + queue + " is not listed";
  return {};
}

std::string PrivateCups::removeQueue(const std::string& queue) {
  const ProgramRun removed = runProgram({sbin("lpadmin"), "-x", queue});
  if (removed.status != 0)
    return "cannot remove the queue " + queue + ": " + removed.output + removed.errors;
  if (!waitUntil(
          [&] {
            return runProgram({"lpstat", "-p", queue}).status != 0;
          },
          std::chrono::seconds(10)))
    return "the queue " + queue + " is still listed";
  return {};
}

std::string PrivateCups::launch() {
  std::vector<std::string> args{
      sbin("cupsd"), "-f", "-c", m_root / "conf/cupsd.conf", "-s", m_root / "conf/cups-files.conf"};
  // No system message bus: the private printers are not announced to the machine's
  // colour manager or desktop. Otherwise the scheduler gets this process's environment.
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("DBUS_SYSTEM_BUS_ADDRESS=", 0) != 0) env.emplace_back(*entry);
  }
  env.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (m_root / "no-system-bus"));
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string logPath = m_root / "log/cupsd.out";
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The scheduler ends with the test program, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int input = open("/dev/null", O_RDONLY);
    if (input >= 0) dup2(input, 0);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (log >= 0) close(log);
  if (pid < 0) return "cannot start the private CUPS scheduler";
  m_pid = pid;
  return {};
}

bool PrivateCups::hasEnded() {
  if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) != 0) m_pid = 0;
  return m_pid <= 0;
}

void PrivateCups::stop() {
  if (hasEnded()) return;
  kill(m_pid, SIGTERM);
  if (!waitUntil([this] { return hasEnded(); }, std::chrono::seconds(10))) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
}

}  // namespace edorix::test
