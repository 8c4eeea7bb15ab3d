#include "printopts/outputmodes.h"

#include <algorithm>
#include <array>

namespace edorix::printopts {

std::string chosenFolderText(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string mergedFileFolder(const std::string& chosen, const std::string& defaultFolder) {
  if (chosen.empty()) return defaultFolder;
  if (chosen.back() == '/') return chosen;
  return chosen + "/";
}

std::string mergeStamp(const std::tm& local) {
  std::array<char, 64> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y/%m/%d %H:%M:%S", &local);
  std::string stamp(text.data(), length);
  for (const char removed : {':', '-', ' ', '/', '\\'})
    stamp.erase(std::remove(stamp.begin(), stamp.end(), removed), stamp.end());
  return stamp;
}

std::string mergeStampAt(std::time_t time) {
  std::tm local{};
  if (!localtime_r(&time, &local)) return {};
  return mergeStamp(local);
}

std::string defaultMergedFileName() { return kMergedNamePrefix + mergeStampAt(std::time(nullptr)); }

}  // namespace edorix::printopts
