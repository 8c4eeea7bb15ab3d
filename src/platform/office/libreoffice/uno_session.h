#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/office/automation.h"
#include "platform/office/libreoffice/commands.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/office/libreoffice/office_process.h"
#include "platform/office/libreoffice/profile.h"
#include "platform/office/libreoffice/watchdog.h"

// The connection to one office process, used by the Excel, Word and PowerPoint
// objects of the LibreOffice backend. Not part of the layer's public interface.
namespace edorix::platform::office {

namespace css = ::com::sun::star;
using css::uno::Reference;

std::string toUtf8(const rtl::OUString& text);
rtl::OUString fromUtf8(const std::string& text);

// The property sequence of plain name/value pairs, each value as its UNO type.
css::uno::Sequence<css::beans::PropertyValue> toUno(const PropertyList& properties);

// A document loaded into the session's office.
struct LoadedDocument {
  Reference<css::lang::XComponent> component;
  std::string originalPath;
  std::string copyFolder;  // the private copy's folder; empty for a visible document
  bool closed = false;
};

class OfficeSession {
 public:
  OfficeSession(OfficeSettings settings, std::shared_ptr<Watchdog> watchdog);
  ~OfficeSession();
  OfficeSession(const OfficeSession&) = delete;
  OfficeSession& operator=(const OfficeSession&) = delete;

  // Chooses a visible office for the next start; fails once a hidden office runs.
  CallResult setVisible(bool visible);
  // Starts and connects the office unless it runs; fails fast once it has ended.
  CallResult ensureStarted();
  // Runs `body` against the running office under the call deadline. Exceptions become
  // failures: a gone office OfficeGone (TimedOut when the deadline ended it), anything
  // else `onError`. Fails at once when the office has ended.
  CallResult call(std::string_view member, CallStatus onError,
                  const std::function<CallResult()>& body);
  // Loads `path`: hidden from a private copy, or as it is into a visible office.
  // Documents that only open as plain text count as not opened.
  // A document that is not a `service` (e.g. "com.sun.star.sheet.SpreadsheetDocument")
  // is closed again and fails too.
  Result<std::shared_ptr<LoadedDocument>> load(const std::string& path, const char* service,
                                               std::string_view member);
  // Stores a PDF of the document at `target` through the PDF export of its `kind`; the
  // PDF is written beside the target under another name first, so a failed export
  // leaves no partial file.
  CallResult exportPdf(LoadedDocument& document, const std::string& target, AutomationKind kind,
                       std::string_view member);
  // Prints the document on the office's printer (the default printer when the office
  // started) and waits until it is spooled; NoPrinter when the office has none.
  CallResult print(LoadedDocument& document, const PrintJob& job, std::string_view member);
  // Fails when the office has ended or the document was closed.
  CallResult usable(const LoadedDocument& document, std::string_view member) const;
  // Closes a document without saving and removes its private copy.
  CallResult close(LoadedDocument& document, std::string_view member);
  // Closes every document without saving and ends the office; later calls fail.
  CallResult quit();

  const Reference<css::uno::XComponentContext>& context() const { return m_context; }
  const Reference<css::frame::XDesktop2>& desktop() const { return m_desktop; }

 private:
  CallResult startHidden();
  CallResult startVisible();
  // Connects to the office listening on `pipe`, trying until `timeout` has passed.
  CallResult connect(const std::string& pipe, bool watchProcess, int* exitStatus,
                     std::chrono::milliseconds timeout);
  void onDeadline();
  void endOffice();
  CallResult goneResult(std::string_view member) const;

  OfficeSettings m_settings;
  std::shared_ptr<Watchdog> m_watchdog;
  bool m_visible = false;
  bool m_ended = false;  // quit, or the office is gone: every call fails
  std::string m_endReason;
  std::optional<HiddenProfile> m_profile;
  std::string m_pipe;  // the hidden office's pipe, whose socket file goes with it
  OfficeProcess m_process;
  Reference<css::connection::XConnection> m_connection;
  Reference<css::lang::XComponent> m_bridge;
  Reference<css::uno::XComponentContext> m_context;
  Reference<css::frame::XDesktop2> m_desktop;
  std::vector<std::shared_ptr<LoadedDocument>> m_documents;
  int m_copies = 0;
};

// `Open` of a collection: loads `path` as a document of the UNO `service` and hands
// it out as `Interface`, implemented by `Wrapper(session, document)`; the failure of
// the load otherwise.
template <class Interface, class Wrapper>
Result<std::unique_ptr<Interface>> openDocument(const std::shared_ptr<OfficeSession>& session,
                                                const std::string& path, const char* service) {
  Result<std::unique_ptr<Interface>> out;
  auto loaded = session->load(path, service, "Open");
  out.call = loaded.call;
  if (out.ok()) out.value = std::make_unique<Wrapper>(session, loaded.value);
  return out;
}

}  // namespace edorix::platform::office
