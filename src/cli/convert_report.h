#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "cli/convert_run.h"
#include "cli/records.h"

// What `edorix convert` writes while it works: the records on standard output, each as
// soon as it is known, and on a terminal a progress bar on standard error.
namespace edorix::cli {

// The record header: the TSV header line; "" for JSON lines.
std::string conversionHeader(RecordFormat format);

// One record as a line ending in LF, fields escaped as `edorix detect` escapes them.
std::string formatConversionRecord(const DocumentRecord& record, RecordFormat format);

class ConversionReport {
 public:
  // `total` documents; the bar only when `terminal` (standard error is one).
  ConversionReport(RecordFormat format, std::size_t total, bool terminal);

  // Writes the record and moves the bar on; safe from any thread. False once the records
  // could not be written.
  bool add(const DocumentRecord& record);
  // A line of its own on standard error, above the bar.
  void message(const std::string& line);
  // Clears the bar.
  void finish();
  // Whether a record said failed.
  bool anyFailed() const { return m_failed; }

 private:
  using Clock = std::chrono::steady_clock;
  void drawBar();

  RecordFormat m_format;
  std::size_t m_total;
  bool m_terminal;
  std::size_t m_done = 0;
  bool m_failed = false;
  bool m_lost = false;
  Clock::time_point m_start = Clock::now();
  std::mutex m_mutex;
};

}  // namespace edorix::cli
