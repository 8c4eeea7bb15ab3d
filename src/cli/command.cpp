#include "cli/command.h"

#include <cstring>
#include <string>
#include <vector>

#include "cli/detect_command.h"

namespace edorix::cli {

std::optional<int> runCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "detect") == 0) return runDetect(arguments);
  return std::nullopt;
}

}  // namespace edorix::cli
