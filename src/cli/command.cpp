#include "cli/command.h"

#include <cstring>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "cli/detect_command.h"

namespace edorix::cli {

std::optional<int> runCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "detect") == 0) return runDetect(arguments);
  if (std::strcmp(argv[1], "convert") == 0) return runConvert(arguments);
  return std::nullopt;
}

}  // namespace edorix::cli
