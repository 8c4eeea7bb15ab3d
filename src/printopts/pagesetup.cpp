#include "printopts/pagesetup.h"

#include <utility>

namespace edorix::printopts {

int paperCode(const std::string& text) {
  static constexpr std::pair<const char*, int> kCodes[] = {
      {"A0", 270}, {"A1", 271}, {"A2", 272}, {"A3", 8}, {"A4", 9}, {"A4Small", 10}, {"A5", 11}};
  for (const auto& [paper, code] : kCodes)
    if (text == paper) return code;
  return 0;
}

int orientationCode(const std::string& text) {
  const auto holds = [&text](const char* part) { return text.find(part) != std::string::npos; };
  int code = holds("横") ? 2 : 0;
  if (holds("纵")) code = 1;
  if (holds("默认")) code = 0;
  return code;
}

}  // namespace edorix::printopts
