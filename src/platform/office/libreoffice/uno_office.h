#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/libreoffice/commands.h"
#include "platform/office/libreoffice/main_thread.h"
#include "platform/office/libreoffice/office_process.h"
#include "platform/office/libreoffice/profile.h"
#include "platform/office/libreoffice/watchdog.h"
#include "platform/office/result.h"
#include "platform/office/settings.h"

// One office process and the UNO link to it, and the hidden office that the application
// objects of one factory share. Not part of the layer's public interface.
namespace edorix::platform::office {

namespace css = ::com::sun::star;
using css::uno::Reference;

std::string toUtf8(const rtl::OUString& text);
rtl::OUString fromUtf8(const std::string& text);

// The property sequence of plain name/value pairs, each value as its UNO type.
css::uno::Sequence<css::beans::PropertyValue> toUno(const PropertyList& properties);

// Removes the socket files that hidden offices of Edorix processes that no longer run left
// in /tmp (a program that crashed takes its office with it, but not the office's socket).
void removeStaleOfficeSockets();

// Whether the hidden offices of a pool run jailed: unknown until the first start tells.
enum class JailState { Untried, Works, Refused };

// A running office: a hidden one of Edorix's own (its process group, private profile
// slot and pipe), or the link to the visible office, which belongs to the user. Once it
// has ended (quit, killed, crashed or timed out) every call fails with OfficeGone; it
// never comes back, a new instance takes its place.
class OfficeInstance {
 public:
  // Starts a hidden office on a free profile slot, in its jail unless `jail` says the jail
  // was refused (a first start that finds it refused says so there), and connects to it;
  // Unavailable (and no process left) when it cannot.
  static Result<std::shared_ptr<OfficeInstance>> startHidden(const OfficeSettings& settings,
                                                             std::shared_ptr<Watchdog> watchdog,
                                                             JailState* jail);
  // Connects to the visible office of Edorix, starting it detached when none runs;
  // Unavailable without a display or an office.
  static Result<std::shared_ptr<OfficeInstance>> connectVisible(const OfficeSettings& settings,
                                                                std::shared_ptr<Watchdog> watchdog);

  OfficeInstance(OfficeSettings settings, std::shared_ptr<Watchdog> watchdog, bool visible);
  // A hidden office that still runs is asked to terminate and then ended; only the link
  // to a visible office is cut.
  ~OfficeInstance();
  OfficeInstance(const OfficeInstance&) = delete;
  OfficeInstance& operator=(const OfficeInstance&) = delete;

  bool visible() const { return m_visible; }
  bool ended() const { return m_ended; }
  // False once the office has ended; notices a hidden office whose process has exited
  // since the last call, and ends it.
  bool alive();
  // Runs `body` against the office under `deadline`. Exceptions become failures: a gone
  // office OfficeGone (TimedOut when the deadline or the hang check ended it, OutOfMemory
  // when it reached its memory limit or failed on the way there), anything else
  // `onError`. A hidden office that comes within reach of its memory limit is ended. A hidden
  // office that misses the deadline is killed; for a visible one only the link is cut. A hidden
  // office that does no work at all (no CPU time, no reading or writing) for the settings'
  // hangAfter has stopped and is killed too, long before the deadline of a big document. A hidden
  // office runs the calls of `body` on its main thread, as its own conversions do. Fails at once
  // when the office has ended.
  CallResult call(std::string_view member, CallStatus onError, std::chrono::milliseconds deadline,
                  const std::function<CallResult()>& body);
  // The failure of a call once the office has ended.
  CallResult goneResult(std::string_view member) const;
  // True when the office answers a trivial call within `timeout`; an office that does not
  // is ended.
  bool answers(std::chrono::milliseconds timeout);
  // What ends this office, kept idle, once its idle time is up, on the watchdog's thread:
  // asked to terminate, killed if it does not, reaped, its socket files removed. The rest
  // (link, private folders, profile slot) goes with end() on the owner's thread. The
  // owner disarms the action before it lets go of the office.
  std::function<void()> idleEnder();
  // A new empty folder for one document's files, private to this office (inside a hidden
  // office's profile); nullopt when it cannot be made.
  std::optional<PrivateFolder> newPrivateFolder();
  // Asks a hidden office that still runs to terminate, waits for it to end (killing it
  // if it does not) and ends it; only cuts the link to a visible one.
  void quit(const std::string& reason);
  // Ends the office at once: a hidden office's process group is killed, its pipe's socket
  // file and its private folders removed, its profile slot given back.
  void end(const std::string& reason);
  // Counts a document loaded into the office, and one let go of.
  void documentLoaded();
  void documentReleased();
  // True when a hidden office that holds no document has served its number of documents
  // or grown past the size at which the settings replace it.
  bool dueForReplacement() const;
  // True when the office runs in its jail.
  bool jailed() const { return m_jailed; }

  // The office process (0 for a visible office, or once it has ended).
  pid_t pid() const { return m_process.pid(); }
  const Reference<css::uno::XComponentContext>& context() const { return m_context; }
  const Reference<css::frame::XDesktop2>& desktop() const { return m_desktop; }

 private:
  CallResult startOwn(JailState* jail);
  // Starts the office process of `office` (its argument vector) in the jail, the work
  // folder in the jail's memory and the pipe's link in place; false and *error when the
  // jail cannot be made.
  bool startJailed(const std::vector<std::string>& office, std::string* error);
  // Opens the work folder in the jail's /tmp, once the jailed office answers.
  bool openJailedWork(std::string* error);
  // Starts it without a jail, its temporary and work folders inside its profile.
  bool startUnjailed(const std::vector<std::string>& office, std::string* error);
  CallResult startOrJoinVisible();
  // Connects to the office listening on `pipe`, trying until `timeout` has passed.
  CallResult connect(const std::string& pipe, bool watchProcess, int* exitStatus,
                     std::chrono::milliseconds timeout);
  void disconnect();
  // What the watch of one call saw of the office's memory.
  struct MemorySeen {
    std::atomic<std::uint64_t> largestAddressSpace{0};
    std::atomic<bool> limitReached{false};  // the watch ended the office for it
  };
  // Arms the hang and memory checks of a call of a hidden office, which note what they
  // see in `memory`; nothing for a visible one or when the settings turn both off.
  std::optional<Watchdog::Ticket> watchProgress(const std::shared_ptr<MemorySeen>& memory);
  // The largest address space the office program has had so far; 0 when unknown.
  std::uint64_t peakOfOffice() const;
  // The socket files of the office's pipes.
  std::vector<std::string> socketFiles() const;

  OfficeSettings m_settings;
  std::shared_ptr<Watchdog> m_watchdog;
  bool m_visible = false;
  bool m_ended = false;
  std::string m_endReason;
  std::optional<HiddenProfile> m_profile;
  std::string m_pipe;  // the hidden office's pipe, whose socket file goes with it
  OfficeProcess m_process;
  Reference<css::connection::XConnection> m_connection;
  Reference<css::lang::XComponent> m_bridge;
  Reference<css::uno::XComponentContext> m_context;
  Reference<css::frame::XDesktop2> m_desktop;
  std::optional<MainThreadLane> m_lane;      // a hidden office's main thread, for its calls
  std::optional<PrivateFolder> m_work;       // holds the private folders of its documents
  std::optional<PrivateFolder> m_temporary;  // its TMPDIR, when it runs without a jail
  int m_folders = 0;
  bool m_jailed = false;
  std::string m_jailRoot;       // /proc/<pid>/root of the jail's first process
  UniqueFd m_jailReport;        // where the jail reports on itself, open while it runs
  std::vector<pid_t> m_office;  // the office program's processes, found once it answers
  int m_documents = 0;          // loaded into it so far
  int m_openDocuments = 0;      // loaded and not yet let go of
};

// The offices of one factory: the one hidden office that serves every Excel, Word and
// PowerPoint object for as long as it lives (a new one is started once it has ended),
// and links to the visible office. Owned through a shared_ptr (its callers' handles on the
// hidden office report back to it), and used from one thread.
class OfficePool : public std::enable_shared_from_this<OfficePool> {
 public:
  explicit OfficePool(OfficeSettings settings);
  // Terminates a hidden office kept running while idle; one still held ends with its holders.
  ~OfficePool();
  OfficePool(const OfficePool&) = delete;
  OfficePool& operator=(const OfficePool&) = delete;

  // The running hidden office, started when none runs. It lives while a caller holds it,
  // and for keepIdleFor after the last one let go; Unavailable when it cannot be started.
  Result<std::shared_ptr<OfficeInstance>> hiddenOffice();
  // Ends the hidden office when it is only kept running while idle; one in use stays.
  void releaseIdleOffice();
  // A new link to the visible office; Unavailable when there is none to show.
  Result<std::shared_ptr<OfficeInstance>> visibleOffice();
  const OfficeSettings& settings() const { return m_settings; }

 private:
  // What the callers hold of the hidden office: the office itself goes with the last of
  // them unless the pool keeps it.
  struct Release {
    std::shared_ptr<OfficeInstance> office;
    std::weak_ptr<OfficePool> pool;
    void operator()(OfficeInstance*);
  };
  // A new handle on `office` for its callers; the pool hears when the last one goes.
  std::shared_ptr<OfficeInstance> hand(const std::shared_ptr<OfficeInstance>& office);
  // The last holder of `office` has let go: it is kept idle, or ends.
  void becameIdle(const OfficeInstance* office);
  // Ends the kept idle office, gracefully unless its idle time has run out.
  void endKept();

  OfficeSettings m_settings;
  std::shared_ptr<Watchdog> m_watchdog;
  std::shared_ptr<OfficeInstance> m_hidden;  // in use, or kept idle
  std::weak_ptr<OfficeInstance> m_handed;    // what its holders share; expired while idle
  JailState m_jail = JailState::Untried;
  std::optional<Watchdog::Ticket> m_idleEnd;          // ends the idle office once its time is up
  std::chrono::steady_clock::time_point m_idleUntil;  // when the idle office's time is up
  bool m_sweptLeftovers = false;
};

}  // namespace edorix::platform::office
