/*
 * Turns the paths given to the command into a stream of documents, handing each one to
 * SourceEvents as it is found instead of collecting a list. listDocuments drives a Lister, which
 * stats each path, offers files directly and walks folders once per pattern through doclist,
 * passing every entry through the type filter on its absolute form. listOfficeDocuments walks each
 * folder once and keeps names by office extension, and officeDocumentKinds reads the same
 * extension table. Both listings stop once the document callback answers false.
 */
#include "cli/document_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "doclist/findfiles.h"
#include "doclist/typefilter.h"
#include "platform/wildcard.h"

namespace edorix::cli {

namespace {

// The current folder with a trailing '/', prefixed to relative paths; the buffer doubles while
// getcwd reports ERANGE, and any other failure falls back to "/".
std::string workingFolder() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  std::string folder = buffer.data();
  if (folder.back() != '/') folder += '/';
  return folder;
}

class Lister {
 public:
  explicit Lister(const SourceEvents& events) : m_events(events) {}

  // stat follows links, so a link to a folder is searched as a folder; anything else that exists,
  // not only a regular file, is offered.
  void path(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      unreadable(path, std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
      folder(path);
    } else {
      offer(path);
    }
  }

  const SourceCounts& counts() const { return m_counts; }
  bool stopped() const { return m_stopped; }

 private:
  void unreadable(const std::string& path, const std::string& problem) {
    m_counts.unreadable = true;
    if (m_events.unreadable) m_events.unreadable(path, problem);
  }

  // An entry of the list, kept or left out by the type filter.
  void offer(const std::string& entry) {
    // Once the document callback has asked to stop, the rest of the current walk's finds are
    // dropped here.
    if (m_stopped) return;
    // The filter sees the absolute form, e.g. "a/b.xls" run from /home/u/ becomes
    // "/home/u/a/b.xls", but the callback still gets the entry as written.
    const std::string absolute = entry.starts_with('/') ? entry : m_workingFolder + entry;
    if (!doclist::keepsEntry(absolute, doclist::TypeFilter{})) {
      ++m_counts.leftOut;
      return;
    }
    if (!m_events.document(entry)) m_stopped = true;
  }

  void folder(const std::string& root) {
    bool firstPass = true;
    // One full walk of the tree per pattern, in the order addFolderPatterns gives them, so all
    // finds of one pattern come before any of the next.
    for (const std::string& pattern : doclist::addFolderPatterns()) {
      if (m_stopped) return;
      const platform::WildcardPattern wildcard(pattern);
      // Each pass meets the same unreadable folders: the first one names them. A name
      // that is not there (a broken link, which the search counts as a folder, or one
      // gone meanwhile) is no folder that could not be read.
      const doclist::UnreadableFolder onUnreadable = [this, firstPass](const std::string& path,
                                                                       int error) {
        if (firstPass && error != ENOENT && error != ENOTDIR)
          unreadable(path, std::string("cannot search: ") + std::strerror(error));
      };
      doclist::walkFolders(
          root, doclist::FileSizes::Ignore,
          [this, &wildcard](const std::string& path, std::vector<doclist::ListedName>& names) {
            if (m_events.folder) m_events.folder(path);
            for (const doclist::ListedName& name : names)
              if (wildcard.matchesUpper(name.upper)) offer(path + name.name);
          },
          onUnreadable);
      firstPass = false;
    }
  }

  const SourceEvents& m_events;
  // Read once, when the Lister is built, so every entry of one listing is made absolute against
  // the same folder.
  const std::string m_workingFolder = workingFolder();
  SourceCounts m_counts;
  bool m_stopped = false;
};

// The extensions a folder is searched for, in upper case, and the kind each tells.
struct OfficeExtension {
  std::string_view upper;
  convert::DocumentKind kind;
};
constexpr std::array<OfficeExtension, 6> kOfficeExtensions = {{
    {".DOC", convert::DocumentKind::Word},
    {".DOCX", convert::DocumentKind::Word},
    {".XLS", convert::DocumentKind::Excel},
    {".XLSX", convert::DocumentKind::Excel},
    {".PPT", convert::DocumentKind::PowerPoint},
    {".PPTX", convert::DocumentKind::PowerPoint},
}};

// The extension the upper-case file name `upper` ends in after a name of its own; nullptr
// when none of them.
const OfficeExtension* officeExtension(std::string_view upper) {
  // The size test asks for a character before the extension: ".DOC" alone gives nullptr, "A.DOC"
  // gives Word, and "A.DOCX" skips ".DOC" since it ends in ".DOCX".
  for (const OfficeExtension& extension : kOfficeExtensions)
    if (upper.ends_with(extension.upper) && upper.size() > extension.upper.size())
      return &extension;
  return nullptr;
}

}  // namespace

SourceCounts listOfficeDocuments(const std::vector<std::string>& paths,
                                 const SourceEvents& events) {
  SourceCounts counts;
  bool stopped = false;
  const auto offer = [&](const std::string& document) {
    if (!stopped && !events.document(document)) stopped = true;
  };
  const auto unreadable = [&](const std::string& path, const std::string& problem) {
    counts.unreadable = true;
    if (events.unreadable) events.unreadable(path, problem);
  };
  for (const std::string& path : paths) {
    if (stopped) break;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      unreadable(path, std::strerror(errno));
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      offer(path);
      continue;
    }
    doclist::walkFolders(
        path, doclist::FileSizes::Ignore,
        [&](const std::string& folder, std::vector<doclist::ListedName>& names) {
          if (events.folder) events.folder(folder);
          for (const doclist::ListedName& name : names)
            if (!name.isFolder && officeExtension(name.upper)) offer(folder + name.name);
        },
        [&](const std::string& folder, int error) {
          // With one pass there is no first-pass test: every unreadable folder is reported,
          // missing names still skipped.
          if (error != ENOENT && error != ENOTDIR)
            unreadable(folder, std::string("cannot search: ") + std::strerror(error));
        });
  }
  return counts;
}

convert::DocumentKinds officeDocumentKinds(const std::string& path) {
  // For a bare name rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken;
  // "/a.doc/b.XLSX" gives "B.XLSX", Excel alone.
  std::string upper = path.substr(path.rfind('/') + 1);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const OfficeExtension* extension = officeExtension(upper);
  if (!extension) return convert::documentKinds(path);
  return {.word = extension->kind == convert::DocumentKind::Word,
          .powerPoint = extension->kind == convert::DocumentKind::PowerPoint,
          .excel = extension->kind == convert::DocumentKind::Excel};
}

SourceCounts listDocuments(const std::vector<std::string>& paths, const SourceEvents& events) {
  Lister lister(events);
  for (const std::string& path : paths) {
    if (lister.stopped()) break;
    lister.path(path);
  }
  return lister.counts();
}

}  // namespace edorix::cli
