/*
 * Gives each document of a run its output path from the job's naming, then renames any path an
 * earlier document already took. A first pass keys every proposed path by its absolute, normalised
 * form. A second pass walks the outputs in order and numbers each clashing path until its name is
 * neither proposed nor taken.
 */
#include "cli/convert_plan.h"

#include <filesystem>
#include <set>

#include "convert/outputpaths.h"

namespace edorix::cli {

namespace {

std::string key(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

// "<path without .pdf> (number).pdf".
std::string numbered(const std::string& path, int number) {
  // Cuts the last four characters, the ".pdf", so "out/a.pdf" with 2 gives "out/a (2).pdf".
  return path.substr(0, path.size() - 4) + " (" + std::to_string(number) + ").pdf";
}

}  // namespace

std::vector<std::string> planOutputs(const printopts::JobOptions& options,
                                     const std::vector<std::string>& documents,
                                     const std::string& autosaveFolder) {
  std::vector<std::string> outputs;
  std::set<std::string> proposed;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    outputs.push_back(convert::outputPath(options.mode, documents[i], i, documents.size(),
                                          options.pdfFolder, autosaveFolder));
    if (!outputs.back().empty()) proposed.insert(key(outputs.back()));
  }
  // A numbered name must not be the own name of a later document either.
  std::set<std::string> taken;
  for (std::string& output : outputs) {
    if (output.empty()) continue;
    // A rejected candidate leaves the output unchanged and still taken, so counting goes on: with
    // a.pdf taken and "a (2).pdf" proposed, this a.pdf becomes "a (3).pdf".
    for (int number = 2; taken.contains(key(output)); ++number) {
      const std::string candidate = numbered(output, number);
      if (!proposed.contains(key(candidate)) && !taken.contains(key(candidate))) output = candidate;
    }
    taken.insert(key(output));
  }
  return outputs;
}

}  // namespace edorix::cli
