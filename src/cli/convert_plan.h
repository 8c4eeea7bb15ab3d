#pragma once

#include <string>
#include <vector>

#include "printopts/joboptions.h"

// Where each document of `edorix convert` writes its PDF, decided before any is written.
namespace edorix::cli {

// The output path of each of `documents` as the window's job gives it (mode, PDF folder,
// `autosaveFolder` for a merge), except that two documents never get the same file in
// one run: a later one whose path an earlier one has (compared as absolute, normalised
// paths) gets "<name> (2).pdf", "(3)" ..., the first number that no document of the run
// uses. Empty entries (printing, or a name the job cannot form) stay empty.
std::vector<std::string> planOutputs(const printopts::JobOptions& options,
                                     const std::vector<std::string>& documents,
                                     const std::string& autosaveFolder);

}  // namespace edorix::cli
