#include "cli/document_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "doclist/findfiles.h"
#include "doclist/typefilter.h"
#include "platform/wildcard.h"

namespace edorix::cli {

namespace {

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
    if (m_stopped) return;
    const std::string absolute = entry.starts_with('/') ? entry : m_workingFolder + entry;
    if (!doclist::keepsEntry(absolute, doclist::TypeFilter{})) {
      ++m_counts.leftOut;
      return;
    }
    if (!m_events.document(entry)) m_stopped = true;
  }

  void folder(const std::string& root) {
    bool firstPass = true;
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
  const std::string m_workingFolder = workingFolder();
  SourceCounts m_counts;
  bool m_stopped = false;
};

bool isOfficeName(const std::string& upper) {
  for (const char* extension : {".DOC", ".DOCX", ".XLS", ".XLSX", ".PPT", ".PPTX"})
    if (upper.ends_with(extension) && upper.size() > std::strlen(extension)) return true;
  return false;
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
            if (!name.isFolder && isOfficeName(name.upper)) offer(folder + name.name);
        },
        [&](const std::string& folder, int error) {
          if (error != ENOENT && error != ENOTDIR)
            unreadable(folder, std::string("cannot search: ") + std::strerror(error));
        });
  }
  return counts;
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
