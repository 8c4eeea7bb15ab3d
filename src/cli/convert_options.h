#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/records.h"
#include "printopts/joboptions.h"

// The arguments of `edorix convert`, read into the options of the window's job.
namespace edorix::cli {

struct ConvertOptions {
  printopts::JobOptions job;  // as the option panel would give them
  RecordFormat format = RecordFormat::Tsv;
  std::vector<std::string> paths;
  unsigned jobs = 0;  // offices asked for with --jobs; 0 when not given
  bool help = false;
};

// The options of `arguments` (those after "convert"), or nullopt with `error` saying
// what is not understood. Each option is mapped as the option panel maps its control:
// the paper by its text (A4 when not given), the orientation by the entry's text.
std::optional<ConvertOptions> parseConvertOptions(const std::vector<std::string>& arguments,
                                                  std::string& error);

// The offices a run uses without --jobs: three for every four processors (rounded up), as
// many as the available memory holds at about 400 MB each, and 8 at most; 1 at least.
// An office's work is page faults and memory traffic as much as arithmetic: beyond
// three quarters of the processors, more offices start more than they finish sooner.
unsigned defaultJobs();

}  // namespace edorix::cli
