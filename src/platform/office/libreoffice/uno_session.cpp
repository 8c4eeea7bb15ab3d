#include "platform/office/libreoffice/uno_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/log.h"
#include "platform/office/libreoffice/file_move.h"
#include "platform/office/libreoffice/read_only.h"

namespace edorix::platform::office {
namespace fs = std::filesystem;
namespace {

CallResult closeComponent(const LoadedDocument& document) {
  const Reference<css::util::XCloseable> closeable(document.component, css::uno::UNO_QUERY_THROW);
  closeable->close(true);
  return CallResult::success();
}

// Lets go of a document: it no longer reaches its office, and its private copy goes.
void release(LoadedDocument& document) {
  document.closed = true;
  document.component.clear();
  if (document.office) document.office->documentReleased();
  document.office.reset();
  if (document.privateFolder) document.privateFolder->removeSelf();
  document.privateFolder.reset();
}

// The name of a private file made from `path` (a private copy, an export): short and the
// same for every document, but with its extension, which the office's type detection may
// use (a name too long for an extension keeps none).
std::string privateName(const std::string& path, const std::string& stem) {
  constexpr std::size_t kLongestExtension = 16;
  const std::string extension = fs::path(path).extension().string();
  return stem + (extension.size() <= kLongestExtension ? extension : std::string());
}

// Opens the document at `path` for reading, through a link if it is one, once: what is
// checked and copied is what this descriptor reaches. A regular file that holds data
// (its attributes in *info), or the failure.
CallResult openSource(const std::string& path, std::string_view member, UniqueFd* source,
                      struct stat* info) {
  // Non-blocking: opening a named pipe must not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd || ::fstat(fd.get(), info) != 0) {
    return CallResult::failure(CallStatus::OpenFailed, std::string(member) + ": cannot read " +
                                                           path + ": " + std::strerror(errno));
  }
  if (!S_ISREG(info->st_mode)) {
    return CallResult::failure(CallStatus::OpenFailed,
                               std::string(member) + ": " + path + " is not a regular file");
  }
  if (info->st_size == 0) {
    // The office would open an empty file as a new, empty document of the kind asked for.
    return CallResult::failure(CallStatus::OpenFailed,
                               std::string(member) + ": " + path + " is empty");
  }
  if (::lseek(fd.get(), 0, SEEK_DATA) < 0 && errno == ENXIO) {
    // A file that is one hole reads as nothing but zeros, which no document is; the office
    // would spend a minute per few GiB reading them before it says so.
    return CallResult::failure(CallStatus::OpenFailed,
                               std::string(member) + ": " + path + " holds no data");
  }
  *source = std::move(fd);
  return CallResult::success();
}

// Copies the open document into `folder` as `name`, with its permissions (which the office
// reads as the document's): as much as it held when it was opened, its holes kept, so that
// a huge sparse file takes no more room here than where it is.
bool copyInto(int source, const struct stat& info, const PrivateFolder& folder,
              const std::string& name) {
  const UniqueFd out(::openat(folder.fd(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  return out && copyOpenFile(source, info.st_size, out.get()) &&
         ::fchmod(out.get(), info.st_mode & 0777) == 0;
}

// Loads `url` into `office` as the component of `document`; a failure when the office
// cannot open it, reads it as plain text, or makes it a document of another kind than
// `service`. Marks the document read-only when the office could only load it so.
CallResult loadComponent(OfficeInstance& office, LoadedDocument& document, const rtl::OUString& url,
                         const char* service, std::string_view member, const std::string& path) {
  const Reference<css::frame::XComponentLoader> loader(office.desktop(), css::uno::UNO_QUERY_THROW);
  const auto component =
      loader->loadComponentFromURL(url, "_blank", 0, toUno(loadProperties(office.visible())));
  if (!component.is()) {
    return CallResult::failure(CallStatus::OpenFailed,
                               std::string(member) + ": the office could not open " + path);
  }
  document.component = component;
  // A file the office can only read as plain text is not a document of the caller's.
  // A damaged package that the office repairs while loading stays open: what could be
  // read is converted, which serves the user better than nothing.
  const Reference<css::frame::XModel> model(component, css::uno::UNO_QUERY);
  rtl::OUString filter;
  if (model.is()) {
    for (const auto& arg : model->getArgs()) {
      if (arg.Name == "FilterName") arg.Value >>= filter;
    }
  }
  const Reference<css::lang::XServiceInfo> serviceInfo(component, css::uno::UNO_QUERY);
  if (filter.startsWith("Text") || !serviceInfo.is() ||
      !serviceInfo->supportsService(rtl::OUString::createFromAscii(service))) {
    return CallResult::failure(CallStatus::OpenFailed, std::string(member) + ": " + path +
                                                           " is not a document of this kind");
  }
  const Reference<css::frame::XStorable> storable(component, css::uno::UNO_QUERY);
  if (storable.is() && storable->isReadonly()) document.readOnly = true;
  return CallResult::success();
}

}  // namespace

LoadedDocument::~LoadedDocument() {
  if (!closed && office && !office->visible() && !office->ended() && component.is()) {
    // The document goes either way: its private copy is removed below.
    skipFailure(LogCategory::Office, "closing a document left open",
                office->call("Close", CallStatus::Failed, closeDeadline,
                             [this] { return closeComponent(*this); }));
  }
  release(*this);  // a visible document's window stays with the user
}

OfficeSession::OfficeSession(std::shared_ptr<OfficePool> pool, std::shared_ptr<Printers> printers,
                             AutomationKind kind)
    : m_pool(std::move(pool)), m_printers(std::move(printers)), m_kind(kind) {}

CallResult OfficeSession::setVisible(bool visible) {
  if (visible == m_visible) return CallResult::success();
  if (m_office || m_quit) {
    return CallResult::failure(CallStatus::Failed,
                               "Visible cannot change once the office has started");
  }
  m_visible = visible;
  return CallResult::success();
}

std::chrono::milliseconds OfficeSession::deadline(CallKind kind,
                                                  const LoadedDocument& document) const {
  return callDeadline(kind, m_kind, document.workBytes, m_pool->settings().deadlineScale);
}

Result<std::shared_ptr<OfficeInstance>> OfficeSession::office() {
  // The hidden office is asked for anew before every document: the pool replaces one that
  // has served long enough.
  if (m_office && m_office->alive() && m_visible) return {{}, m_office};
  // The office this session worked in is held while the pool is asked (letting go of it
  // would end it); once it has ended, the next one takes its place. What was loaded into
  // the old one stays behind with it.
  if (m_office && !m_office->alive()) m_office.reset();
  auto got = m_visible ? m_pool->visibleOffice() : m_pool->hiddenOffice();
  m_office = got.ok() ? got.value : nullptr;
  return got;
}

Result<std::shared_ptr<LoadedDocument>> OfficeSession::load(const std::string& path,
                                                            const char* service,
                                                            std::string_view member) {
  Result<std::shared_ptr<LoadedDocument>> out;
  if (m_quit) {
    out.call = CallResult::failure(CallStatus::OfficeGone,
                                   std::string(member) + ": the application has quit");
    return out;
  }
  UniqueFd source;
  struct stat info {};
  out.call = openSource(path, member, &source, &info);
  if (!out.ok()) return out;
  const auto office = this->office();
  if (!office.ok()) {
    out.call = office.call;
    return out;
  }
  auto document = std::make_shared<LoadedDocument>();
  document->office = office.value;
  office.value->documentLoaded();
  document->kind = m_kind;
  document->originalPath = path;
  std::error_code ec;
  document->loadedPath = fs::absolute(path, ec).string();
  if (!office.value->visible()) {
    // The office works on a private copy: the user's file is never written and no lock
    // file ever appears beside it.
    document->privateFolder = office.value->newPrivateFolder();
    const std::string name = privateName(path, "document");
    if (!document->privateFolder || !copyInto(source.get(), info, *document->privateFolder, name)) {
      release(*document);
      out.call = CallResult::failure(CallStatus::OpenFailed,
                                     std::string(member) + ": cannot copy " + path);
      return out;
    }
    document->loadedPath = document->privateFolder->pathOf(name);
    document->readPath = document->privateFolder->reachOf(name);
  } else {
    document->readPath = document->loadedPath;
  }
  source.reset();
  document->workBytes = documentWorkBytes(document->readPath);
  document->closeDeadline = deadline(CallKind::Close, *document);
  // Read-only as the office means it: the file's permissions, another office holding
  // it, or (below) a load that the office could only make read-only.
  document->readOnly = fileIsReadOnly(path) || lockedByAnotherOffice(path);
  const rtl::OUString url = fromUtf8(fileUrl(document->loadedPath));
  out.call = office.value->call(
      member, CallStatus::OpenFailed, deadline(CallKind::Load, *document),
      [&] { return loadComponent(*office.value, *document, url, service, member, path); });
  if (!out.ok()) {
    if (document->component.is() && !office.value->ended()) {
      // The opening's own failure is what the caller hears of.
      skipFailure(LogCategory::Office, "closing a document that failed to open",
                  office.value->call(member, CallStatus::Failed, document->closeDeadline,
                                     [&] { return closeComponent(*document); }));
    }
    release(*document);
    return out;
  }
  std::erase_if(m_documents, [](const auto& weak) { return weak.expired(); });
  m_documents.push_back(document);
  out.value = document;
  return out;
}

CallResult OfficeSession::usable(const LoadedDocument& document, std::string_view member) const {
  if (m_quit) {
    return CallResult::failure(CallStatus::OfficeGone,
                               std::string(member) + ": the application has quit");
  }
  if (document.closed) {
    return CallResult::failure(CallStatus::Failed,
                               std::string(member) + ": the document has been closed");
  }
  if (!document.office || document.office->ended()) {
    return document.office ? document.office->goneResult(member)
                           : CallResult::failure(CallStatus::OfficeGone,
                                                 std::string(member) + ": the office has ended");
  }
  return CallResult::success();
}

CallResult OfficeSession::run(const LoadedDocument& document, std::string_view member,
                              CallKind kind, CallStatus onError,
                              const std::function<CallResult()>& body) {
  if (CallResult state = usable(document, member); !state.ok()) return state;
  return document.office->call(member, onError, deadline(kind, document), body);
}

CallResult OfficeSession::close(LoadedDocument& document, std::string_view member) {
  if (document.closed && !m_quit) return CallResult::success();
  if (CallResult state = usable(document, member); !state.ok()) {
    if (state.status == CallStatus::OfficeGone) release(document);
    return state;
  }
  const auto office = document.office;
  CallResult result = office->call(member, CallStatus::Failed, document.closeDeadline,
                                   [&] { return closeComponent(document); });
  if (result.ok() || office->ended()) release(document);
  return result;
}

CallResult OfficeSession::exportPdf(LoadedDocument& document, const std::string& target,
                                    std::string_view member) {
  if (CallResult state = usable(document, member); !state.ok()) return state;
  std::error_code ec;
  const fs::path targetPath = fs::absolute(target, ec);
  if (target.empty() || ec || !targetPath.has_filename() ||
      !fs::is_directory(targetPath.parent_path(), ec)) {
    return CallResult::failure(CallStatus::WriteFailed,
                               std::string(member) + ": no folder for " + target, ENOENT);
  }
  // A folder this user may not write is known before the office spends time on the PDF.
  if (access(targetPath.parent_path().c_str(), W_OK) != 0) {
    const int error = errno;
    return CallResult::failure(CallStatus::WriteFailed,
                               std::string(member) + ": cannot write in " +
                                   targetPath.parent_path().string() + ": " + std::strerror(error),
                               error);
  }
  const auto office = document.office;
  const auto folder = office->newPrivateFolder();
  if (!folder) {
    return CallResult::failure(CallStatus::Failed,
                               std::string(member) + ": no private folder to export into");
  }
  const std::string name = privateName(targetPath, "document");
  const std::string written = folder->pathOf(name);  // as the office sees it
  CallResult result =
      office->call(member, CallStatus::WriteFailed, deadline(CallKind::Output, document), [&] {
        const Reference<css::frame::XStorable> storable(document.component,
                                                        css::uno::UNO_QUERY_THROW);
        css::uno::Sequence<css::beans::PropertyValue> properties =
            toUno(pdfExportProperties(m_kind));
        properties.realloc(properties.getLength() + 1);
        css::beans::PropertyValue& filterData = properties.getArray()[properties.getLength() - 1];
        filterData.Name = "FilterData";
        filterData.Value <<= toUno(pdfFilterData());
        storable->storeToURL(fromUtf8(fileUrl(written)), properties);
        return CallResult::success();
      });
  struct stat info {};
  if (result.ok() && (::fstatat(folder->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                      !S_ISREG(info.st_mode) || info.st_size == 0)) {
    result =
        CallResult::failure(CallStatus::WriteFailed, std::string(member) + ": no PDF was written");
  }
  if (result.ok()) {
    int error = 0;
    if (const std::string what =
            moveFinishedFile(folder->reachOf(name), targetPath.string(), &error);
        !what.empty())
      result =
          CallResult::failure(CallStatus::WriteFailed, std::string(member) + ": " + what, error);
  }
  folder->removeSelf();
  return result;
}

CallResult OfficeSession::print(LoadedDocument& document, const PrintJob& job,
                                std::string_view member) {
  return run(document, member, CallKind::Output, CallStatus::Failed, [&] {
    const Reference<css::view::XPrintable> printable(document.component, css::uno::UNO_QUERY_THROW);
    // Without a printer the office returns at once and prints nothing, and with no
    // CUPS destination it falls back to a placeholder printer that prints nowhere:
    // only an installed printer counts.
    rtl::OUString printer;
    for (const auto& value : printable->getPrinter()) {
      if (value.Name == "Name") value.Value >>= printer;
    }
    const auto known = m_printers->installed();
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
  if (m_quit) return CallResult::success();
  for (const auto& weak : m_documents) {
    const auto document = weak.lock();
    if (!document || document->closed) continue;
    // Quitting lets go of every document, closed or not.
    if (document->office && !document->office->visible())
      skipFailure(LogCategory::Office, "closing a document on quitting", close(*document, "Quit"));
    release(*document);  // a visible document's window stays with the user
  }
  m_documents.clear();
  m_quit = true;
  m_office.reset();
  return CallResult::success();
}

}  // namespace edorix::platform::office
