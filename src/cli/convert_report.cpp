/*
 * Writes conversion records to standard output as they arrive and, on a terminal, redraws a
 * one-line progress bar on standard error. Every public method holds the mutex, so writes from
 * worker threads never interleave. Each write first clears the bar's line so the text starts at
 * the left edge, and then the bar is drawn again below it. Once a record write fails, no later
 * record is written and add returns false.
 */
#include "cli/convert_report.h"

#include <unistd.h>

#include "platform/fields.h"
#include "platform/fs.h"

namespace edorix::cli {

namespace {

constexpr const char* kClearLine = "\r\033[K";
constexpr std::size_t kBarWidth = 30;

// Under a minute gives only seconds, "45s"; 125 seconds give "2m 5s".
std::string duration(std::chrono::seconds left) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(left);
  if (minutes.count() == 0) return std::to_string(left.count()) + "s";
  return std::to_string(minutes.count()) + "m " + std::to_string((left - minutes).count()) + "s";
}

}  // namespace

std::string conversionHeader(RecordFormat format) {
  return format == RecordFormat::Tsv ? "path\tstatus\tpages\toutput\tcause\n" : "";
}

std::string formatConversionRecord(const DocumentRecord& record, RecordFormat format) {
  const std::string status = record.ok ? "ok" : "failed";
  if (format == RecordFormat::Tsv) {
    return platform::escapeField(record.path) + "\t" + status + "\t" +
           (record.pages ? std::to_string(*record.pages) : "") + "\t" +
           platform::escapeField(record.output) + "\t" + platform::escapeField(record.cause) + "\n";
  }
  return "{\"path\":" + jsonString(record.path) + ",\"status\":\"" + status +
         "\",\"pages\":" + (record.pages ? std::to_string(*record.pages) : "null") +
         ",\"output\":" + jsonString(record.output) + ",\"cause\":" + jsonString(record.cause) +
         "}\n";
}

ConversionReport::ConversionReport(RecordFormat format, std::size_t total, bool terminal)
    : m_format(format), m_total(total), m_terminal(terminal) {
  std::lock_guard lock(m_mutex);
  // A header that cannot be written already counts as lost records, so add writes none.
  m_lost = !platform::writeAll(STDOUT_FILENO, conversionHeader(format));
  drawBar();
}

bool ConversionReport::add(const DocumentRecord& record) {
  std::lock_guard lock(m_mutex);
  ++m_done;
  m_failed = m_failed || !record.ok;
  if (m_terminal) platform::writeAll(STDERR_FILENO, kClearLine);
  if (!m_lost)
    m_lost = !platform::writeAll(STDOUT_FILENO, formatConversionRecord(record, m_format));
  drawBar();
  return !m_lost;
}

void ConversionReport::message(const std::string& line) {
  std::lock_guard lock(m_mutex);
  platform::writeAll(STDERR_FILENO, (m_terminal ? kClearLine : "") + line + "\n");
  drawBar();
}

void ConversionReport::finish() {
  std::lock_guard lock(m_mutex);
  if (m_terminal) platform::writeAll(STDERR_FILENO, kClearLine);
  // Clearing the flag keeps a later message or drawBar from putting the bar back.
  m_terminal = false;
}

void ConversionReport::drawBar() {
  if (!m_terminal || m_total == 0) return;
  // The min keeps filled within the width; 1 of 3 documents gives 1 * 30 / 3 = 10 '#' and 20 '.'.
  const std::size_t filled = std::min(m_done, m_total) * kBarWidth / m_total;
  std::string bar = std::string(kClearLine) + "[" + std::string(filled, '#') +
                    std::string(kBarWidth - filled, '.') + "] " + std::to_string(m_done) + "/" +
                    std::to_string(m_total) + " documents";
  // The time left from the pace so far; none before the first document is done.
  if (m_done > 0 && m_done < m_total) {
    // Whole seconds spent, scaled by the documents left over those done: 20 s for 4 of 10 gives 20
    // * 6 / 4 = 30 s left.
    const auto spent = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_start);
    bar += ", about " +
           duration(std::chrono::seconds(spent.count() * static_cast<long>(m_total - m_done) /
                                         static_cast<long>(m_done))) +
           " left";
  }
  platform::writeAll(STDERR_FILENO, bar);
}

}  // namespace edorix::cli
