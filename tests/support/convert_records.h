#pragma once

#include <map>
#include <string>

// The records `edorix convert` writes as TSV, read back by the tests that run it.
namespace edorix::test {

// One document's record: its status, pages, output and cause, as written.
struct ConvertRecord {
  std::string status;
  std::string pages;
  std::string output;
  std::string cause;
};

// The TSV records of `output` by path; a test failure when the header does not come first
// or a path has two records.
std::map<std::string, ConvertRecord> convertRecords(const std::string& output);

}  // namespace edorix::test
