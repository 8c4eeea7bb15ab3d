/*
 * Parses the tab-separated records of a convert run into a map by path, failing the test on a
 * missing header or a repeated path.
 */
#include "support/convert_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace edorix::test {

std::map<std::string, ConvertRecord> convertRecords(const std::string& output) {
  constexpr std::string_view kHeader = "path\tstatus\tpages\toutput\tcause\n";
  std::map<std::string, ConvertRecord> byPath;
  EXPECT_TRUE(output.starts_with(kHeader)) << output;
  // min() keeps substr in range when the output is shorter than the header.
  std::istringstream lines(output.substr(std::min(output.size(), kHeader.size())));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // Pads short lines, e.g. "a.pdf\tok" gives status ok with empty pages, output and cause.
    fields.resize(5);
    EXPECT_FALSE(byPath.contains(fields[0])) << "two records for " << fields[0];
    byPath[fields[0]] = {fields[1], fields[2], fields[3], fields[4]};
  }
  return byPath;
}

}  // namespace edorix::test
