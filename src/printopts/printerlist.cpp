#include "printopts/printerlist.h"

namespace edorix::printopts {

std::vector<std::string> printerListEntries(const std::vector<std::string>& installed) {
  std::vector<std::string> entries;
  for (const std::string& name : installed)
    if (name.find_first_not_of(' ') != std::string::npos) entries.push_back(name);
  return entries;
}

int preselectedPrinter(const std::vector<std::string>& entries, const std::string& pdfPrinter) {
  int selected = -1;
  if (pdfPrinter.empty()) return selected;
  // Every equal entry in turn becomes the selected one: the last one stays.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == pdfPrinter) selected = static_cast<int>(i);
  return selected;
}

bool isPdfPrinter(const std::string& printerText, const std::string& pdfPrinter) {
  return !pdfPrinter.empty() && printerText.find(pdfPrinter) != std::string::npos;
}

}  // namespace edorix::printopts
