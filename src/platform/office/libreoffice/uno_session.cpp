#include "platform/office/libreoffice/uno_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>
#include <type_traits>
#include <variant>

#include "platform/cups/printers.h"

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

constexpr int kRestartExitCode = 81;  // the office asks to be started again (new profile)
constexpr int kMaxRestarts = 3;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kTerminateWait = std::chrono::milliseconds(10000);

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

std::string uniquePipeName(const char* kind) {
  std::random_device random;
  return std::string("edorix_") + kind + "_" + std::to_string(getpid()) + "_" +
         std::to_string(random()) + std::to_string(random());
}

std::string describeExit(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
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

OfficeSession::OfficeSession(OfficeSettings settings, std::shared_ptr<Watchdog> watchdog)
    : m_settings(std::move(settings)), m_watchdog(std::move(watchdog)) {}

OfficeSession::~OfficeSession() {
  if (m_visible) {
    // The visible office and its windows stay with the user; only the link goes.
    if (m_bridge.is()) {
      try {
        m_bridge->dispose();
      } catch (...) {
      }
    }
    return;
  }
  quit();
}

CallResult OfficeSession::setVisible(bool visible) {
  if (visible == m_visible) return CallResult::success();
  if (m_desktop.is() || m_ended) {
    return CallResult::failure(CallStatus::Failed,
                               "Visible cannot change once the office has started");
  }
  m_visible = visible;
  return CallResult::success();
}

CallResult OfficeSession::goneResult(std::string_view member) const {
  return CallResult::failure(CallStatus::OfficeGone,
                             std::string(member) + ": the office has ended (" + m_endReason + ")");
}

CallResult OfficeSession::ensureStarted() {
  if (m_ended) return goneResult("start");
  if (m_desktop.is()) return CallResult::success();
  CallResult started = m_visible ? startVisible() : startHidden();
  if (!started.ok()) {
    endOffice();
    m_ended = false;  // a later call may try again: nothing ran yet
    m_endReason.clear();
  }
  return started;
}

CallResult OfficeSession::startHidden() {
  const std::string office = m_settings.programFolder + "/soffice.bin";
  if (access(office.c_str(), X_OK) != 0) {
    return CallResult::failure(CallStatus::Unavailable, "no office program at " + office);
  }
  std::string error;
  if (!m_profile)
    m_profile = HiddenProfile::acquire(m_settings.profileRoot, m_settings.programFolder, &error);
  if (!m_profile) return CallResult::failure(CallStatus::Unavailable, error);
  const std::string pipe = uniquePipeName("hidden");
  m_pipe = pipe;
  const std::vector<std::string> argv =
      officeCommandLine({m_settings.programFolder, m_profile->path(), pipe, false});
  for (int attempt = 0;; ++attempt) {
    if (!m_process.start(argv, &error)) return CallResult::failure(CallStatus::Unavailable, error);
    int status = -1;
    CallResult connected = connect(pipe, true, &status, m_settings.startTimeout);
    if (connected.ok()) return connected;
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

CallResult OfficeSession::startVisible() {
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

CallResult OfficeSession::connect(const std::string& pipe, bool watchProcess, int* exitStatus,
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
  const pid_t pid = m_process.pid();
  std::optional<Watchdog::Ticket> ticket;
  if (pid > 0) ticket = m_watchdog->arm(timeout, [pid] { killpg(pid, SIGKILL); });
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
        // listening, but not ready to serve yet
        m_desktop.clear();
        m_context.clear();
        m_bridge.clear();
        m_connection.clear();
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
  if (!result.ok()) {
    m_desktop.clear();
    m_context.clear();
    m_bridge.clear();
    m_connection.clear();
  }
  return result;
}

CallResult OfficeSession::call(std::string_view member, CallStatus onError,
                               const std::function<CallResult()>& body) {
  if (m_ended) return goneResult(member);
  if (CallResult started = ensureStarted(); !started.ok()) return started;
  // A hidden office that does not answer is killed; a visible one belongs to the user,
  // so only the link to it is cut. Either way the blocked call returns with a failure.
  std::function<void()> onDeadline;
  if (m_visible) {
    onDeadline = [connection = m_connection] {
      try {
        connection->close();
      } catch (...) {
      }
    };
  } else {
    onDeadline = [pid = m_process.pid()] { killpg(pid, SIGKILL); };
  }
  const auto ticket = m_watchdog->arm(m_settings.callTimeout, std::move(onDeadline));
  CallResult result;
  bool gone = false;
  try {
    result = body();
  } catch (const css::lang::DisposedException& e) {
    gone = true;
    result =
        CallResult::failure(CallStatus::OfficeGone,
                            std::string(member) + ": the office has gone: " + toUtf8(e.Message));
  } catch (const css::uno::RuntimeException& e) {
    gone = !m_visible && m_process.hasExited();
    result = CallResult::failure(gone ? CallStatus::OfficeGone : onError,
                                 std::string(member) + ": " + toUtf8(e.Message));
  } catch (const css::uno::Exception& e) {
    result = CallResult::failure(onError, std::string(member) + ": " + toUtf8(e.Message));
  } catch (const std::exception& e) {
    result = CallResult::failure(CallStatus::Failed, std::string(member) + ": " + e.what());
  } catch (...) {
    result = CallResult::failure(CallStatus::Failed, std::string(member) + ": unknown failure");
  }
  if (m_watchdog->disarm(ticket)) {
    gone = true;
    result = CallResult::failure(CallStatus::TimedOut,
                                 std::string(member) + ": no answer within " +
                                     std::to_string(m_settings.callTimeout.count()) +
                                     " ms; the office was ended");
  }
  if (gone) {
    m_endReason = result.message;
    endOffice();
  }
  return result;
}

void OfficeSession::endOffice() {
  m_ended = true;
  if (m_endReason.empty()) m_endReason = "it has quit";
  m_desktop.clear();
  m_context.clear();
  if (m_bridge.is()) {
    try {
      m_bridge->dispose();
    } catch (...) {
    }
  }
  m_bridge.clear();
  m_connection.clear();
  m_process.killGroup();
  if (!m_pipe.empty()) {
    // An office that was killed leaves its pipe's socket file behind in /tmp.
    const std::string socket = "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + m_pipe;
    struct stat info {};
    if (lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(socket.c_str());
    m_pipe.clear();
  }
  for (auto& document : m_documents) {
    document->component.clear();
    document->closed = true;
    if (!document->copyFolder.empty()) {
      std::error_code ec;
      fs::remove_all(document->copyFolder, ec);
    }
  }
  m_documents.clear();
  m_profile.reset();
}

Result<std::shared_ptr<LoadedDocument>> OfficeSession::load(const std::string& path,
                                                            const char* service,
                                                            std::string_view member) {
  Result<std::shared_ptr<LoadedDocument>> out;
  if (m_ended) {
    out.call = goneResult(member);
    return out;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    out.call = CallResult::failure(CallStatus::OpenFailed,
                                   std::string(member) + ": " + path + " is not a readable file");
    return out;
  }
  if (out.call = ensureStarted(); !out.ok()) return out;
  auto document = std::make_shared<LoadedDocument>();
  document->originalPath = path;
  std::error_code ec;
  std::string target = fs::absolute(path, ec).string();
  if (!m_visible) {
    // The office works on a private copy: the user's file is never written and no
    // lock file ever appears beside it.
    document->copyFolder = m_profile->path() + "/documents/" + std::to_string(++m_copies);
    fs::remove_all(document->copyFolder, ec);
    fs::create_directories(document->copyFolder, ec);
    target = document->copyFolder + "/" + fs::path(path).filename().string();
    if (ec || !fs::copy_file(path, target, fs::copy_options::overwrite_existing, ec)) {
      fs::remove_all(document->copyFolder, ec);
      out.call = CallResult::failure(CallStatus::OpenFailed,
                                     std::string(member) + ": cannot read " + path);
      return out;
    }
  }
  const rtl::OUString url = fromUtf8(fileUrl(target));
  out.call = call(member, CallStatus::OpenFailed, [&] {
    const Reference<css::frame::XComponentLoader> loader(m_desktop, css::uno::UNO_QUERY_THROW);
    const auto component =
        loader->loadComponentFromURL(url, "_blank", 0, toUno(loadProperties(m_visible)));
    if (!component.is()) {
      return CallResult::failure(CallStatus::OpenFailed,
                                 std::string(member) + ": the office could not open " + path);
    }
    document->component = component;
    // A file the office can only read as plain text is not a document of the caller's.
    const Reference<css::frame::XModel> model(component, css::uno::UNO_QUERY);
    rtl::OUString filter;
    if (model.is()) {
      for (const auto& arg : model->getArgs()) {
        if (arg.Name == "FilterName") arg.Value >>= filter;
      }
    }
    const Reference<css::lang::XServiceInfo> info(component, css::uno::UNO_QUERY);
    if (filter.startsWith("Text") || !info.is() ||
        !info->supportsService(rtl::OUString::createFromAscii(service))) {
      return CallResult::failure(CallStatus::OpenFailed, std::string(member) + ": " + path +
                                                             " is not a document of this kind");
    }
    return CallResult::success();
  });
  if (!out.ok()) {
    if (document->component.is() && !m_ended) close(*document, member);
    if (!document->copyFolder.empty()) fs::remove_all(document->copyFolder, ec);
    return out;
  }
  m_documents.push_back(document);
  out.value = document;
  return out;
}

CallResult OfficeSession::close(LoadedDocument& document, std::string_view member) {
  if (m_ended) return goneResult(member);
  if (document.closed) return CallResult::success();
  CallResult result = call(member, CallStatus::Failed, [&] {
    const Reference<css::util::XCloseable> closeable(document.component, css::uno::UNO_QUERY_THROW);
    closeable->close(true);
    return CallResult::success();
  });
  if (result.ok() || m_ended) {
    document.closed = true;
    document.component.clear();
    std::error_code ec;
    if (!document.copyFolder.empty()) fs::remove_all(document.copyFolder, ec);
  }
  return result;
}

CallResult OfficeSession::usable(const LoadedDocument& document, std::string_view member) const {
  if (m_ended) return goneResult(member);
  if (document.closed) {
    return CallResult::failure(CallStatus::Failed,
                               std::string(member) + ": the document has been closed");
  }
  return CallResult::success();
}

CallResult OfficeSession::exportPdf(LoadedDocument& document, const std::string& target,
                                    AutomationKind kind, std::string_view member) {
  if (CallResult state = usable(document, member); !state.ok()) return state;
  std::error_code ec;
  const fs::path targetPath = fs::absolute(target, ec);
  if (target.empty() || ec || !fs::is_directory(targetPath.parent_path(), ec)) {
    return CallResult::failure(CallStatus::InvalidArgument,
                               std::string(member) + ": no folder for " + target);
  }
  const fs::path partial =
      targetPath.parent_path() /
      ("." + targetPath.filename().string() + ".edorix-" + std::to_string(getpid()) + ".partial");
  CallResult result = call(member, CallStatus::Failed, [&] {
    const Reference<css::frame::XStorable> storable(document.component, css::uno::UNO_QUERY_THROW);
    storable->storeToURL(fromUtf8(fileUrl(partial.string())), toUno(pdfExportProperties(kind)));
    return CallResult::success();
  });
  if (result.ok() && (!fs::is_regular_file(partial, ec) || fs::file_size(partial, ec) == 0)) {
    result = CallResult::failure(CallStatus::Failed, std::string(member) + ": no PDF was written");
  }
  if (result.ok()) {
    fs::rename(partial, targetPath, ec);
    if (ec) {
      result = CallResult::failure(CallStatus::Failed, std::string(member) + ": cannot write " +
                                                           target + ": " + ec.message());
    }
  }
  if (!result.ok()) fs::remove(partial, ec);
  return result;
}

CallResult OfficeSession::print(LoadedDocument& document, const PrintJob& job,
                                std::string_view member) {
  if (CallResult state = usable(document, member); !state.ok()) return state;
  return call(member, CallStatus::Failed, [&] {
    const Reference<css::view::XPrintable> printable(document.component, css::uno::UNO_QUERY_THROW);
    // Without a printer the office returns at once and prints nothing, and with no
    // CUPS destination it falls back to a placeholder printer that prints nowhere:
    // only a printer CUPS knows counts.
    rtl::OUString printer;
    for (const auto& value : printable->getPrinter()) {
      if (value.Name == "Name") value.Value >>= printer;
    }
    const auto known = installedPrinters();
    if (printer.isEmpty() ||
        std::find(known.begin(), known.end(), toUtf8(printer)) == known.end()) {
      return CallResult::failure(CallStatus::NoPrinter,
                                 std::string(member) +
                                     ": no printer to print on (the office has \"" +
                                     toUtf8(printer) + "\")");
    }
    // Wait: the call returns once the job is spooled, not while it is being rendered.
    printable->print(toUno(printProperties(job)));
    return CallResult::success();
  });
}

CallResult OfficeSession::quit() {
  if (m_ended || !m_desktop.is()) {
    endOffice();
    return CallResult::success();
  }
  for (auto& document : m_documents) close(*document, "Quit");
  if (!m_ended) {
    const auto ticket = m_watchdog->arm(kTerminateWait, [pid = m_process.pid()] {
      if (pid > 0) killpg(pid, SIGKILL);
    });
    try {
      m_desktop->terminate();
    } catch (...) {
      // The office often goes before its answer arrives.
    }
    m_watchdog->disarm(ticket);
    if (m_process.pid() != 0) m_process.waitForExit(kTerminateWait);
  }
  m_endReason = "it has quit";
  endOffice();
  return CallResult::success();
}

}  // namespace edorix::platform::office
