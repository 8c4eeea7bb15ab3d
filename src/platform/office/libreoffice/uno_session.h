#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/automation.h"
#include "platform/office/libreoffice/commands.h"
#include "platform/office/libreoffice/deadlines.h"
#include "platform/office/libreoffice/uno_office.h"
#include "platform/printers.h"

// What the Excel, Word and PowerPoint objects of the LibreOffice backend do with the
// office: each application object has a session, and every session of a factory works
// in the one hidden office of its pool. Not part of the layer's public interface.
namespace edorix::platform::office {

// A document loaded into an office. When the last object that reaches it goes, a
// document of the hidden office is closed there and its private copy removed; one in
// the visible office stays with the user.
struct LoadedDocument {
  ~LoadedDocument();

  Reference<css::lang::XComponent> component;
  std::shared_ptr<OfficeInstance> office;  // the office it was loaded into; none once closed
  AutomationKind kind = AutomationKind::Excel;
  std::string originalPath;  // the caller's file
  std::string loadedPath;    // what the office loaded: the private copy, or the file itself
  std::string readPath;      // where this process reads what the office loaded (a jailed
                             // office's copy is in the jail)
  std::optional<PrivateFolder> privateFolder;  // the private copy's folder; none when visible
  std::uint64_t workBytes = 0;
  std::chrono::milliseconds closeDeadline{0};
  bool readOnly = false;  // opened read-only in the office's sense
  bool closed = false;
};

class OfficeSession {
 public:
  // A session in the offices of `pool` that prints only on printers `printers` lists.
  OfficeSession(std::shared_ptr<OfficePool> pool, std::shared_ptr<Printers> printers,
                AutomationKind kind);
  OfficeSession(const OfficeSession&) = delete;
  OfficeSession& operator=(const OfficeSession&) = delete;

  // Chooses a visible office for the documents of this session; fails once the session
  // works in an office of the other kind.
  CallResult setVisible(bool visible);
  // Loads `path`: in the hidden office from a private copy, or as it is into the visible
  // office. The hidden office is started, or replaced when it has ended, first. The file
  // is opened once (through a link, if it is one) and copied from that descriptor, as
  // long as it was then, holes kept; the copy's name is short and the same for every
  // document (only the extension is kept), so no name is too long for it. What is not a
  // regular file (a folder, pipe or device), an empty file or one that is all hole (no
  // data, only zeros), a file the office only reads as plain text, or a document that is
  // not a `service` (e.g. "com.sun.star.sheet.SpreadsheetDocument") fails with OpenFailed.
  Result<std::shared_ptr<LoadedDocument>> load(const std::string& path, const char* service,
                                               std::string_view member);
  // Runs `body` on an open document under the deadline of `kind` for its size; fails at
  // once when the document is closed or its office has ended.
  CallResult run(const LoadedDocument& document, std::string_view member, CallKind kind,
                 CallStatus onError, const std::function<CallResult()>& body);
  // Stores a PDF of the document at `target`. The office writes it, with its lock and
  // temporary files, into a private folder; the finished PDF is then moved to the target,
  // which appears whole or not at all, and the private folder is removed.
  CallResult exportPdf(LoadedDocument& document, const std::string& target,
                       std::string_view member);
  // Prints the document on the office's printer (the default printer when the office
  // started) and waits until it is spooled; NoPrinter when the office has none or the
  // session's printers do not list it.
  CallResult print(LoadedDocument& document, const PrintJob& job, std::string_view member);
  // Fails when the session has quit, the document was closed or its office has ended.
  CallResult usable(const LoadedDocument& document, std::string_view member) const;
  // Closes a document without saving and removes its private copy.
  CallResult close(LoadedDocument& document, std::string_view member);
  // Closes this session's documents in the hidden office without saving and lets go of
  // the office, which ends once no other session or document holds it; later calls fail.
  CallResult quit();

  AutomationKind kind() const { return m_kind; }
  std::chrono::milliseconds deadline(CallKind kind, const LoadedDocument& document) const;

 private:
  Result<std::shared_ptr<OfficeInstance>> office();

  std::shared_ptr<OfficePool> m_pool;
  std::shared_ptr<Printers> m_printers;
  AutomationKind m_kind;
  bool m_visible = false;
  bool m_quit = false;
  std::shared_ptr<OfficeInstance> m_office;
  std::vector<std::weak_ptr<LoadedDocument>> m_documents;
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
