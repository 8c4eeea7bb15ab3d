#include "platform/office/libreoffice/uno_office.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <type_traits>
#include <variant>

#include "platform/log.h"

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

constexpr int kRestartExitCode = 81;  // the office asks to be started again (new profile)
constexpr int kMaxRestarts = 3;
// A refused connection costs microseconds; a long pause would add to every start.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kTerminateWait = std::chrono::milliseconds(10000);
constexpr const char* kHiddenPipePrefix = "edorix_hidden_";
// How close to its memory limit an office may come before the watch ends it.
constexpr std::uint64_t kMemoryMargin = std::uint64_t{64} << 20;

// The UNO runtime of this process is process-wide by nature: it is bootstrapped once,
// from the office's own program folder, and kept until the program exits (the runtime
// cannot be torn down safely while bridges may still exist).
Reference<css::uno::XComponentContext> localContext(const std::string& programFolder) {
  static const Reference<css::uno::XComponentContext>* const context = [&] {
    // Without URE_BOOTSTRAP the office services crash instead of failing.
    rtl::Bootstrap::set("URE_BOOTSTRAP",
                        fromUtf8("vnd.sun.star.pathname:" + programFolder + "/fundamentalrc"));
    return new Reference<css::uno::XComponentContext>(
        cppu::defaultBootstrap_InitialComponentContext(
            fromUtf8(fileUrl(programFolder + "/unorc"))));
  }();
  return *context;
}

// This process's environment, as the variables of a new one.
std::vector<std::string> ownEnvironment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    variables.emplace_back(*variable);
  return variables;
}

std::string hiddenPipeName() {
  std::random_device random;
  return kHiddenPipePrefix + std::to_string(getpid()) + "_" + std::to_string(random()) +
         std::to_string(random());
}

std::string describeExit(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Removes the socket file of a pipe, or the link to a jailed office's socket, when it is
// one of this user's.
void removeSocket(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && (S_ISSOCK(info.st_mode) || S_ISLNK(info.st_mode)) &&
      info.st_uid == getuid())
    unlink(path.c_str());
}

// Says once in the program's life, to whoever reads its warnings, what an office loses
// without its jail.
void warnUnjailed(const std::string& jailProgram, const std::string& why) {
  static std::atomic<bool> warned{false};
  if (warned.exchange(true)) return;
  platform::log(LogCategory::Office, LogLevel::Warning,
                "hidden offices run without their jail (" + jailProgram + ": " + why +
                    "): a document's links can reach the network and every file this user "
                    "may read; install bubblewrap and allow user namespaces for the jail");
}

// The process id that bubblewrap reports on `fd` as the jail's first process ("child-pid":
// N); 0 when it closes the descriptor without one or says nothing within `timeout`.
pid_t readJailPid(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  constexpr std::string_view kKey = "\"child-pid\":";
  for (;;) {
    if (const auto key = text.find(kKey); key != std::string::npos) {
      std::size_t at = key + kKey.size();
      while (at < text.size() && text[at] == ' ') ++at;
      std::size_t end = at;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end > at && end < text.size())
        return static_cast<pid_t>(std::atol(text.substr(at).c_str()));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || text.size() > 4096) return 0;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::string toUtf8(const rtl::OUString& text) {
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), bytes.getLength());
}

rtl::OUString fromUtf8(const std::string& text) {
  return rtl::OStringToOUString(rtl::OString(text.data(), static_cast<sal_Int32>(text.size())),
                                RTL_TEXTENCODING_UTF8);
}

css::uno::Sequence<css::beans::PropertyValue> toUno(const PropertyList& properties) {
  static_assert(kUpdateDocModeNoUpdate == css::document::UpdateDocMode::NO_UPDATE);
  static_assert(kMacroExecModeNeverExecute == css::document::MacroExecMode::NEVER_EXECUTE);
  css::uno::Sequence<css::beans::PropertyValue> sequence(static_cast<sal_Int32>(properties.size()));
  auto* out = sequence.getArray();
  for (const auto& property : properties) {
    out->Name = fromUtf8(property.name);
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            out->Value <<= fromUtf8(value);
          } else if constexpr (std::is_same_v<T, std::int16_t>) {
            out->Value <<= static_cast<sal_Int16>(value);
          } else {
            out->Value <<= value;
          }
        },
        property.value);
    ++out;
  }
  return sequence;
}

void removeStaleOfficeSockets() {
  const std::string prefix = fs::path(pipeSocketPath(kHiddenPipePrefix, getuid())).filename();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const auto end = rest.find('_');
    if (end == 0 || end == std::string::npos || rest.find_first_not_of("0123456789") != end)
      continue;
    const pid_t owner = static_cast<pid_t>(std::atol(rest.substr(0, end).c_str()));
    if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
      removeSocket(entry.path().string());
  }
}

// ---------------------------------------------------------------- OfficeInstance

OfficeInstance::OfficeInstance(OfficeSettings settings, std::shared_ptr<Watchdog> watchdog,
                               bool visible)
    : m_settings(std::move(settings)), m_watchdog(std::move(watchdog)), m_visible(visible) {}

Result<std::shared_ptr<OfficeInstance>> OfficeInstance::startHidden(
    const OfficeSettings& settings, std::shared_ptr<Watchdog> watchdog, JailState* jail) {
  Result<std::shared_ptr<OfficeInstance>> out;
  auto office = std::make_shared<OfficeInstance>(settings, std::move(watchdog), false);
  out.call = office->startOwn(jail);
  if (out.ok()) {
    out.value = std::move(office);
  } else {
    office->end("it did not start: " + out.call.message);
  }
  return out;
}

Result<std::shared_ptr<OfficeInstance>> OfficeInstance::connectVisible(
    const OfficeSettings& settings, std::shared_ptr<Watchdog> watchdog) {
  Result<std::shared_ptr<OfficeInstance>> out;
  auto office = std::make_shared<OfficeInstance>(settings, std::move(watchdog), true);
  out.call = office->startOrJoinVisible();
  if (out.ok()) out.value = std::move(office);
  return out;
}

OfficeInstance::~OfficeInstance() { quit("it has quit"); }

void OfficeInstance::quit(const std::string& reason) {
  if (m_ended || m_visible || !m_desktop.is()) {
    end(reason);
    return;
  }
  // Terminating needs the main thread.
  if (m_lane) m_lane->release();
  const auto ticket =
      m_watchdog->arm(kTerminateWait, [process = &m_process] { process->signalGroup(SIGKILL); });
  try {
    m_desktop->terminate();
  } catch (const css::uno::Exception& e) {
    // The office often goes before its answer arrives; it is ended below in any case.
    platform::log(LogCategory::Office, LogLevel::Debug,
                  "the office went before answering terminate: " + toUtf8(e.Message));
  }
  m_watchdog->disarm(ticket);
  if (m_process.pid() != 0) m_process.waitForExit(kTerminateWait);
  end(reason);
}

CallResult OfficeInstance::startOwn(JailState* jail) {
  const std::string office = m_settings.programFolder + "/soffice.bin";
  if (access(office.c_str(), X_OK) != 0) {
    return CallResult::failure(CallStatus::Unavailable, "no office program at " + office);
  }
  std::string error;
  m_profile = HiddenProfile::acquire(m_settings.profileRoot, m_settings.programFolder, &error);
  if (!m_profile) return CallResult::failure(CallStatus::Unavailable, error);
  // What an earlier office on this slot left when its program ended without cleaning up:
  // its socket for a second start on the profile.
  removeSocket(pipeSocketPath(singleOfficePipeName(fileUrl(m_profile->path())), getuid()));
  m_pipe = hiddenPipeName();
  const std::vector<std::string> argv =
      officeCommandLine({m_settings.programFolder, m_profile->path(), m_pipe, false});
  for (int attempt = 0;; ++attempt) {
    bool started = false;
    if (*jail != JailState::Refused && !m_settings.jailProgram.empty()) {
      started = startJailed(argv, &error);
      if (!started && *jail == JailState::Untried) {
        *jail = JailState::Refused;
        warnUnjailed(m_settings.jailProgram, error);
      } else if (started) {
        *jail = JailState::Works;
      }
    }
    if (!started && (*jail == JailState::Refused || m_settings.jailProgram.empty()))
      started = startUnjailed(argv, &error);
    if (!started) return CallResult::failure(CallStatus::Unavailable, error);
    int status = -1;
    CallResult connected = connect(m_pipe, true, &status, m_settings.startTimeout);
    if (connected.ok() && m_jailed && !openJailedWork(&error)) {
      m_process.killGroup();
      return CallResult::failure(CallStatus::Unavailable, "no work folder in the jail: " + error);
    }
    if (connected.ok()) {
      m_lane.emplace([process = &m_process] { return process->hasExited(); });
      m_office = processesInGroup(m_process.pid(), "soffice.bin");
      return connected;
    }
    // A first start on a new profile ends with a request to be started again.
    const bool restart = status != -1 && WIFEXITED(status) &&
                         WEXITSTATUS(status) == kRestartExitCode && attempt < kMaxRestarts;
    if (!restart) {
      m_process.killGroup();
      m_profile->reset();  // the next start begins on a fresh profile, should this one be damaged
      return connected;
    }
  }
}

bool OfficeInstance::startJailed(const std::vector<std::string>& office, std::string* error) {
  const std::vector<std::string> environment = jailedEnvironment(ownEnvironment());
  const JailUserSettings own = jailUserSettings(environment);
  int info[2];
  if (pipe2(info, O_CLOEXEC) != 0) {
    *error = std::string("no pipe for the jail: ") + std::strerror(errno);
    return false;
  }
  UniqueFd infoRead(info[0]);
  UniqueFd infoWrite(info[1]);
  JailLaunch jail{.jailProgram = m_settings.jailProgram,
                  .programFolder = m_settings.programFolder,
                  .profileFolder = m_profile->path(),
                  // It holds a document's copy, its PDF and the office's temporary
                  // files: as much as the office may take in memory.
                  .temporaryBytes = m_settings.memoryLimit,
                  .sockets = own.sockets,
                  .readOnly = own.readOnly,
                  .infoFd = 3};
  if (!m_process.start(jailCommandLine(jail, office), environment,
                       {.addressSpace = m_settings.memoryLimit, .passFd = infoWrite.get()}, error))
    return false;
  infoWrite.reset();
  // The jail tells the process id of its first process once it stands, and nothing when it
  // cannot be made (the kernel refuses it the namespaces).
  const pid_t inside = readJailPid(infoRead.get(), m_settings.startTimeout);
  // Bubblewrap goes on writing its report after the process id: a pipe closed under it
  // would end the jail (SIGPIPE). The pipe stays open while the office runs.
  m_jailReport = std::move(infoRead);
  if (inside <= 0) {
    int status = 0;
    *error = m_process.waitForExit(std::chrono::milliseconds(2000)) && m_process.hasExited(&status)
                 ? "the jail could not be made (" + describeExit(status) + ")"
                 : "the jail did not start";
    m_process.killGroup();
    return false;
  }
  // The office's pipe is a socket in its /tmp; connections find it through a link in ours,
  // which leads into the jail once the jail stands.
  m_jailRoot = "/proc/" + std::to_string(inside) + "/root";
  const std::string socket = pipeSocketPath(m_pipe, getuid());
  removeSocket(socket);
  if (::symlink((m_jailRoot + jailedPipeSocketPath(m_pipe)).c_str(), socket.c_str()) != 0) {
    *error = "cannot link " + socket + ": " + std::strerror(errno);
    m_process.killGroup();
    return false;
  }
  m_jailed = true;
  return true;
}

bool OfficeInstance::openJailedWork(std::string* error) {
  // The jail's /tmp is in memory: the office's temporary files, the copies of its
  // documents and its unfinished PDFs are there and nowhere else, and go with the jail
  // whatever ends it. This process reaches it through the jail's root, which is the jail's
  // own only once the office answers (before that, it may still be the machine's).
  auto temporary = PrivateFolder::openSeenAs(m_jailRoot, "tmp", "/tmp", error);
  struct statfs kind {};
  if (temporary && (::fstatfs(temporary->fd(), &kind) != 0 || kind.f_type != TMPFS_MAGIC)) {
    *error = "the jail's /tmp is not its own";
    return false;
  }
  if (temporary) m_work = temporary->freshFolder("work", error);
  return m_work.has_value();
}

bool OfficeInstance::startUnjailed(const std::vector<std::string>& office, std::string* error) {
  m_work = m_profile->freshWorkFolder(error);
  if (m_work) m_temporary = m_profile->freshTemporaryFolder(error);
  if (!m_temporary) return false;
  std::vector<std::string> environment = hiddenOfficeEnvironment(ownEnvironment());
  std::erase_if(environment, [](const std::string& v) { return v.starts_with("TMPDIR="); });
  environment.push_back("TMPDIR=" + m_temporary->path());
  m_jailed = false;
  return m_process.start(office, environment,
                         {.addressSpace = m_settings.memoryLimit, .ownNetwork = true}, error);
}

CallResult OfficeInstance::startOrJoinVisible() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    return CallResult::failure(CallStatus::Unavailable, "no display to show an office window on");
  }
  const std::string office = m_settings.programFolder + "/soffice";
  if (access(office.c_str(), X_OK) != 0) {
    return CallResult::failure(CallStatus::Unavailable, "no office program at " + office);
  }
  std::string error;
  const auto profile = visibleProfile(m_settings.profileRoot, m_settings.programFolder, &error);
  if (!profile) return CallResult::failure(CallStatus::Unavailable, error);
  // One pipe per visible profile: a visible office already running is used as it is,
  // and a second start hands its request (the pipe included) to the running one.
  const std::string pipe = "edorix_visible_" + std::to_string(std::hash<std::string>{}(*profile));
  const std::vector<std::string> argv =
      officeCommandLine({m_settings.programFolder, *profile, pipe, true});
  if (connect(pipe, false, nullptr, std::chrono::milliseconds(0)).ok()) {
    return CallResult::success();  // a visible office of Edorix is already running
  }
  if (!startDetached(argv, &error)) return CallResult::failure(CallStatus::Unavailable, error);
  return connect(pipe, false, nullptr, m_settings.startTimeout);
}

CallResult OfficeInstance::connect(const std::string& pipe, bool watchProcess, int* exitStatus,
                                   std::chrono::milliseconds timeout) {
  Reference<css::uno::XComponentContext> local;
  try {
    local = localContext(m_settings.programFolder);
  } catch (const css::uno::Exception& e) {
    return CallResult::failure(CallStatus::Unavailable,
                               "cannot start the UNO runtime: " + toUtf8(e.Message));
  }
  // The whole start of an office of our own runs under the start deadline: one that
  // hangs while starting is ended like one that hangs in a call.
  // Through the process object, which never signals a group once its leader was reaped.
  std::optional<Watchdog::Ticket> ticket;
  if (m_process.pid() > 0)
    ticket = m_watchdog->arm(timeout, [process = &m_process] { process->signalGroup(SIGKILL); });
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  CallResult result =
      CallResult::failure(CallStatus::Unavailable, "the office did not answer within " +
                                                       std::to_string(timeout.count()) + " ms");
  try {
    const auto connector = css::connection::Connector::create(local);
    const auto bridges = css::bridge::BridgeFactory::create(local);
    for (;;) {
      try {
        m_connection = connector->connect(fromUtf8(pipeConnection(pipe)));
        const auto bridge = bridges->createBridge("", "urp", m_connection, nullptr);
        m_bridge.set(bridge, css::uno::UNO_QUERY);
        m_context.set(bridge->getInstance("StarOffice.ComponentContext"),
                      css::uno::UNO_QUERY_THROW);
        m_desktop = css::frame::Desktop::create(m_context);
        result = CallResult::success();
        break;
      } catch (const css::connection::NoConnectException&) {
        // not listening yet
      } catch (const css::uno::RuntimeException&) {
        disconnect();  // listening, but not ready to serve yet
      }
      int status = 0;
      if (watchProcess && m_process.pid() != 0 && m_process.hasExited(&status)) {
        result = CallResult::failure(CallStatus::Unavailable, "the office ended while starting (" +
                                                                  describeExit(status) + ")");
        if (exitStatus) *exitStatus = status;
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(kPollInterval);
    }
  } catch (const css::uno::Exception& e) {
    result = CallResult::failure(CallStatus::Unavailable,
                                 "cannot connect to the office: " + toUtf8(e.Message));
  }
  if (ticket && m_watchdog->disarm(*ticket)) {
    result = CallResult::failure(CallStatus::Unavailable, "the office hung while starting");
  }
  if (!result.ok()) disconnect();
  return result;
}

void OfficeInstance::disconnect() {
  m_desktop.clear();
  m_context.clear();
  if (m_bridge.is()) {
    try {
      m_bridge->dispose();
    } catch (const css::uno::Exception& e) {
      // A bridge whose office has gone may fail to dispose; it is let go of all the same.
      platform::log(LogCategory::Office, LogLevel::Debug,
                    "the link to the office could not be disposed: " + toUtf8(e.Message));
    }
  }
  m_bridge.clear();
  m_connection.clear();
}

bool OfficeInstance::alive() {
  if (m_ended) return false;
  if (!m_visible && m_process.hasExited()) {
    end("it has ended by itself");
    return false;
  }
  return true;
}

CallResult OfficeInstance::goneResult(std::string_view member) const {
  return CallResult::failure(CallStatus::OfficeGone,
                             std::string(member) + ": the office has ended (" + m_endReason + ")");
}

CallResult OfficeInstance::call(std::string_view member, CallStatus onError,
                                std::chrono::milliseconds deadline,
                                const std::function<CallResult()>& body) {
  if (m_ended) return goneResult(member);
  // A hidden office that does not answer is killed; a visible one belongs to the user,
  // so only the link to it is cut. Either way the blocked call returns with a failure.
  std::function<void()> onDeadline;
  if (m_visible) {
    onDeadline = [connection = m_connection] {
      try {
        connection->close();
      } catch (const css::uno::Exception& e) {
        // Already closed: the blocked call returns either way.
        platform::log(LogCategory::Office, LogLevel::Debug,
                      "the link to the visible office was already closed: " + toUtf8(e.Message));
      }
    };
  } else {
    onDeadline = [process = &m_process] { process->signalGroup(SIGKILL); };
  }
  const auto ticket = m_watchdog->arm(deadline, std::move(onDeadline));
  const auto memory = std::make_shared<MemorySeen>();
  const std::uint64_t limit = m_settings.memoryLimit;
  const std::uint64_t peakBefore = limit > 0 ? peakOfOffice() : 0;
  const auto progress = watchProgress(memory);
  CallResult result;
  bool gone = false;
  bool runtimeError = false;  // the office may have gone: known once the watch is off
  try {
    result = m_lane ? m_lane->run(m_context, body) : body();
  } catch (const css::lang::DisposedException& e) {
    gone = true;
    result =
        CallResult::failure(CallStatus::OfficeGone,
                            std::string(member) + ": the office has gone: " + toUtf8(e.Message));
  } catch (const css::uno::RuntimeException& e) {
    runtimeError = true;
    result = CallResult::failure(onError, std::string(member) + ": " + toUtf8(e.Message));
  } catch (const css::uno::Exception& e) {
    result = CallResult::failure(onError, std::string(member) + ": " + toUtf8(e.Message));
  } catch (const std::exception& e) {
    result = CallResult::failure(CallStatus::Failed, std::string(member) + ": " + e.what());
  } catch (...) {
    result = CallResult::failure(CallStatus::Failed, std::string(member) + ": unknown failure");
  }
  // Both off before the process is looked at: once reaped, its id must not be signalled.
  const bool timedOut = m_watchdog->disarm(ticket);
  const bool stopped = progress && m_watchdog->disarm(*progress);
  if (runtimeError && !m_visible && m_process.hasExited()) {
    gone = true;
    result.status = CallStatus::OfficeGone;
  }
  // An office that failed on its way to the memory limit (an allocation refused at the
  // limit ends it, or fails the call) failed for want of memory; a normal document stays
  // far below three quarters of it.
  const bool memoryFailure = [&] {
    if (m_visible || result.ok() || limit == 0) return false;
    if (memory->limitReached || memory->largestAddressSpace >= limit / 4 * 3) return true;
    // A call quicker than the watch's look: the office's peak tells, if it rose in the call.
    const std::uint64_t peakAfter = peakOfOffice();
    return peakAfter > peakBefore && peakAfter >= limit / 4 * 3;
  }();
  if (memoryFailure) {
    // One that is still running has taken what it could and is ended all the same.
    gone = true;
    result = CallResult::failure(CallStatus::OutOfMemory,
                                 std::string(member) + ": the office reached its memory limit of " +
                                     std::to_string(limit >> 20) + " MiB; it was ended");
  } else if (stopped) {
    gone = true;
    result = CallResult::failure(
        CallStatus::TimedOut, std::string(member) + ": the office stopped answering (no work for " +
                                  std::to_string(m_settings.hangAfter.count()) +
                                  " ms); it was ended");
  } else if (timedOut) {
    gone = true;
    result = CallResult::failure(CallStatus::TimedOut, std::string(member) + ": no answer within " +
                                                           std::to_string(deadline.count()) +
                                                           " ms; the office was ended");
  }
  if (gone) end(result.message);
  return result;
}

std::optional<Watchdog::Ticket> OfficeInstance::watchProgress(
    const std::shared_ptr<MemorySeen>& memory) {
  using namespace std::chrono_literals;
  const auto hangAfter = m_settings.hangAfter;
  const std::uint64_t limit = m_settings.memoryLimit;
  if (m_visible || (hangAfter <= 0ms && limit == 0) || m_process.pid() == 0) return std::nullopt;
  // Sampled a few times within hangAfter, at most once a second: a look through /proc. An
  // office grows by tens of MiB a second at most, so the limit is seen coming.
  const auto interval =
      hangAfter > 0ms ? std::clamp<std::chrono::milliseconds>(hangAfter / 5, 50ms, 1s) : 1s;
  return m_watchdog->repeat(
      interval, [process = &m_process, hangAfter, limit, memory, last = GroupActivity{},
                 since = std::optional<std::chrono::steady_clock::time_point>()]() mutable {
        const pid_t pid = process->pid();
        if (pid == 0) return false;  // it has ended: the call learns that by itself
        const auto now = std::chrono::steady_clock::now();
        GroupMemory held;
        const GroupActivity activity = groupActivity(pid, &held);
        if (held.largestAddressSpace > memory->largestAddressSpace)
          memory->largestAddressSpace = held.largestAddressSpace;
        // Ended within reach of the limit, before an allocation fails at it somewhere the
        // office does not expect.
        if (limit > 0 && held.largestAddressSpace + kMemoryMargin >= limit) {
          memory->limitReached = true;
          process->signalGroup(SIGKILL);
          return true;
        }
        if (hangAfter <= 0ms) return false;
        if (!since || activity != last) {
          last = activity;
          since = now;
          return false;
        }
        if (now - *since < hangAfter) return false;
        process->signalGroup(SIGKILL);
        return true;
      });
}

bool OfficeInstance::answers(std::chrono::milliseconds timeout) {
  const CallResult result = call("Reuse", CallStatus::Failed, timeout, [this] {
    m_desktop->getCurrentFrame();
    return CallResult::success();
  });
  if (!result.ok()) end(result.message);
  return result.ok();
}

std::function<void()> OfficeInstance::idleEnder() {
  return [process = &m_process, sockets = socketFiles()] {
    // An idle office holds no document, so ending it loses nothing; the signal lets it
    // end by itself.
    process->signalGroup(SIGTERM);
    if (!process->waitForExit(kTerminateWait)) process->killGroup();
    for (const auto& socket : sockets) removeSocket(socket);
  };
}

std::vector<std::string> OfficeInstance::socketFiles() const {
  std::vector<std::string> files;
  if (!m_pipe.empty()) files.push_back(pipeSocketPath(m_pipe, getuid()));
  if (m_profile) {
    files.push_back(pipeSocketPath(singleOfficePipeName(fileUrl(m_profile->path())), getuid()));
  }
  return files;
}

std::optional<PrivateFolder> OfficeInstance::newPrivateFolder() {
  if (m_ended) return std::nullopt;
  std::string error;
  if (!m_work && m_visible) {
    // A visible office has no profile of its own to keep them in: they go beside its profile.
    if (const auto root = PrivateFolder::openRoot(m_settings.profileRoot, &error))
      m_work = root->folder("visible-work-" + std::to_string(getpid()), &error);
  }
  if (!m_work) return std::nullopt;
  return m_work->freshFolder(std::to_string(++m_folders), &error);
}

std::uint64_t OfficeInstance::peakOfOffice() const {
  std::uint64_t peak = 0;
  for (const pid_t pid : m_office) peak = std::max(peak, peakAddressSpace(pid));
  return peak;
}

void OfficeInstance::documentLoaded() {
  ++m_documents;
  ++m_openDocuments;
}

void OfficeInstance::documentReleased() { --m_openDocuments; }

bool OfficeInstance::dueForReplacement() const {
  if (m_visible || m_ended || m_openDocuments > 0) return false;
  if (m_settings.documentsPerOffice > 0 && m_documents >= m_settings.documentsPerOffice)
    return true;
  if (m_settings.replaceAboveBytes == 0) return false;
  std::uint64_t resident = 0;
  for (const pid_t pid : m_office) resident += residentBytes(pid);
  return resident > m_settings.replaceAboveBytes;
}

void OfficeInstance::end(const std::string& reason) {
  if (!m_ended) {
    m_endReason = reason;
    platform::log(LogCategory::Office, LogLevel::Debug,
                  "office " + std::to_string(m_process.pid()) + " ended: " + reason);
  }
  m_ended = true;
  if (m_lane) m_lane->release();  // the main thread's callback returns before the link goes
  disconnect();
  m_process.killGroup();
  // A killed office leaves the socket files of its pipes behind.
  for (const auto& socket : socketFiles()) removeSocket(socket);
  m_pipe.clear();
  // The private copies of its documents and its unfinished exports.
  if (m_work) m_work->removeSelf();
  m_work.reset();
  if (m_temporary) m_temporary->removeSelf();
  m_temporary.reset();
  m_jailReport.reset();
  m_profile.reset();
}

}  // namespace edorix::platform::office
