#include "convert/outputpaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/fs.h"
#include "platform/paths.h"
#include "platform/wildcard.h"
#include "printopts/outputmodes.h"

namespace edorix::convert {
namespace {

constexpr std::array<std::string_view, 6> kOfficeExtensions = {".doc",  ".docx", ".xls",
                                                               ".xlsx", ".ppt",  ".pptx"};
constexpr std::array<std::string_view, 5> kLongExtensionTexts = {".xlsx", ".XLSX", ".docx", ".DOCX",
                                                                 ".pptx"};

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::string shortenedBy(const std::string& text, std::size_t cut) {
  return text.size() > cut ? text.substr(0, text.size() - cut) : std::string();
}

// `path` made absolute and normalised, so that two spellings of one path compare equal.
std::string normalisedPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::size_t decimalDigits(std::size_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

}  // namespace

std::size_t extensionCut(const std::string& path) {
  const std::string name = platform::GetFileNamePart(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string_view own = std::string_view(name).substr(dot);
    for (std::string_view extension : kOfficeExtensions)
      if (equalsIgnoringCase(own, extension)) return own.size();
  }
  for (std::string_view text : kLongExtensionTexts)
    if (path.find(text) != std::string::npos) return 5;
  return 4;
}

std::string baseName(const std::string& path) {
  return shortenedBy(platform::GetFileNamePart(path), extensionCut(path));
}

std::string mergeName(const std::string& autosaveFolder, std::size_t position, std::size_t count) {
  const std::size_t largest = count > 0 ? std::max(count - 1, position) : position;
  const std::size_t width = std::max<std::size_t>(3, decimalDigits(largest));
  const std::string digits = std::to_string(position);
  return autosaveFolder + "tw" + std::string(width - digits.size(), '0') + digits + ".pdf";
}

std::string outputPath(OutputMode mode, const std::string& path, std::size_t position,
                       std::size_t count, const std::string& chosenFolder,
                       const std::string& autosaveFolder) {
  switch (mode) {
    case OutputMode::ChosenFolder: {
      const std::string base = baseName(path);
      if (chosenFolder.empty() || base.empty()) return {};
      return chosenFolder + (chosenFolder.back() == '/' ? "" : "/") + base + ".pdf";
    }
    case OutputMode::BesideSource: {
      const std::string stem = shortenedBy(path, extensionCut(path));
      return stem.empty() ? std::string() : stem + ".pdf";
    }
    case OutputMode::Merge:
      return mergeName(autosaveFolder, position, count);
    case OutputMode::Printer:
      break;
  }
  return {};
}

std::vector<std::string> mergeList(const std::string& autosaveFolder) {
  const std::string path = platform::withoutTrailingSeparators(autosaveFolder);
  const platform::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return {};
  return mergeList(folder.get(), path);
}

std::vector<std::string> mergeList(int folderFd, const std::string& autosaveFolder) {
  const platform::DirHandle dir = platform::openFolderStream(platform::reopenFolder(folderFd));
  if (!dir) return {};
  const int dirFd = ::dirfd(dir.get());
  const platform::WildcardPattern pattern("*.pdf");
  std::vector<std::pair<std::string, std::string>> found;  // upper-cased name, name
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string upper = platform::upperCaseName(entry->d_name);
    if (pattern.matchesUpper(upper) && platform::isFileEntry(dirFd, entry->d_name))
      found.emplace_back(std::move(upper), entry->d_name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  paths.reserve(found.size());
  const std::string path = platform::withoutTrailingSeparators(autosaveFolder);
  const std::string folder = path == "/" ? path : path + "/";
  for (const auto& item : found) paths.push_back(folder + item.second);
  return paths;
}

std::string resultsFolder(const printopts::JobOptions& options, const std::string& firstDocument) {
  switch (options.mode) {
    case OutputMode::BesideSource:
      return platform::GetFolderPart(firstDocument);
    case OutputMode::ChosenFolder:
      return options.pdfFolder;
    case OutputMode::Merge:
      return options.mergedFolder;
    case OutputMode::Printer:
      break;
  }
  return {};
}

std::string reserveMergedFile(const std::string& paginorFolder, const std::string& stamp,
                              int* error) {
  const platform::UniqueFd folder(
      ::open(paginorFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    *error = errno;
    return {};
  }
  return reserveMergedFile(folder.get(), paginorFolder, stamp, error);
}

std::string reserveMergedFile(int paginorFd, const std::string& paginorFolder,
                              const std::string& stamp, int* error) {
  // The merged file's name prefix and one more dash tell the intermediate file from the
  // copies. A stamp has whole seconds only: jobs that end within one second get numbered
  // names.
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(n);
    const std::string name =
        std::string(printopts::kMergedNamePrefix) + "-" + stamp + suffix + ".pdf";
    const int fd = ::openat(paginorFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return platform::joinPath(paginorFolder, name);
    }
    if (errno != EEXIST || n >= 1000) {
      *error = errno;
      return {};
    }
  }
}

JobDocuments::JobDocuments(const std::vector<std::string>& documents) {
  for (const std::string& document : documents) {
    m_paths.insert(normalisedPath(document));
    struct stat info {};
    if (::stat(document.c_str(), &info) == 0) m_files.emplace(info.st_dev, info.st_ino);
    if (::lstat(document.c_str(), &info) == 0) m_files.emplace(info.st_dev, info.st_ino);
  }
}

bool JobDocuments::wouldReplace(const std::string& output) const {
  if (m_paths.contains(normalisedPath(output))) return true;
  struct stat info {};
  return ::lstat(output.c_str(), &info) == 0 && m_files.contains({info.st_dev, info.st_ino});
}

}  // namespace edorix::convert
