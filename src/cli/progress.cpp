#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/fs.h"

namespace edorix::cli {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr const char* kClearLine = "\r\033[K";

std::size_t terminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// `text` fit into `columns`, its start cut off first (a folder's own name is at its end).
// Control bytes become "?", so no name can move the cursor; a character beyond ASCII is
// counted as two columns, which is what the widest take.
std::string fitted(const std::string& text, std::size_t columns) {
  std::vector<std::string> characters;
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const auto lead = static_cast<unsigned char>(text[at]);
    characters.push_back(lead < 0x20 || lead == 0x7F ? "?" : text.substr(at, end - at));
    width += lead < 0x80 ? 1 : 2;
    at = end;
  }
  if (width <= columns) {
    std::string out;
    for (const std::string& character : characters) out += character;
    return out;
  }
  // Room for the "..." that marks the cut.
  const std::size_t room = columns > 3 ? columns - 3 : 0;
  std::size_t first = 0;
  for (; width > room && first < characters.size(); ++first)
    width -= static_cast<unsigned char>(characters[first][0]) < 0x80 ? 1 : 2;
  std::string out = columns > 3 ? "..." : "";
  for (std::size_t i = first; i < characters.size(); ++i) out += characters[i];
  return out;
}

// The summary's rows: each text with its count, most first, ties in text order.
std::vector<std::pair<std::string, std::size_t>> rowsByCount(
    const std::map<std::string, std::size_t>& tally) {
  std::vector<std::pair<std::string, std::size_t>> rows(tally.begin(), tally.end());
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return rows;
}

}  // namespace

Progress::Progress(int fd, bool terminal) : m_fd(fd), m_terminal(terminal) {}

void Progress::message(const std::string& line) {
  const std::scoped_lock lock(m_mutex);
  write((m_terminal ? kClearLine : "") + line + "\n");
  if (m_terminal) draw(true);
}

void Progress::searching(const std::string& folder) {
  if (!m_terminal) return;
  const std::scoped_lock lock(m_mutex);
  m_folder = folder;
  draw(false);
}

void Progress::documentDone(const std::string& document, const std::vector<std::string>& rows) {
  const std::scoped_lock lock(m_mutex);
  ++m_done;
  if (rows.empty()) ++m_tally["(no row)"];
  for (const std::string& row : rows) ++m_tally[row];
  if (!m_terminal) return;
  const auto slash = document.rfind('/');
  m_folder = slash == std::string::npos ? "." : document.substr(0, slash + 1);
  draw(false);
}

void Progress::finish(std::size_t leftOut) {
  const std::scoped_lock lock(m_mutex);
  if (!m_terminal) return;
  const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
  char head[160];
  std::snprintf(head, sizeof head, "%zu documents in %.2f s (%.0f a second)", m_done, seconds,
                seconds > 0 ? static_cast<double>(m_done) / seconds : 0.0);
  std::string text = kClearLine + std::string(head);
  if (leftOut > 0) text += "; " + std::to_string(leftOut) + " names left out by the type filter";
  text += "\n";
  for (const auto& [row, count] : rowsByCount(m_tally)) {
    char number[32];
    std::snprintf(number, sizeof number, "%8zu  ", count);
    text += number + fitted(row, terminalColumns(m_fd) - 11) + "\n";
  }
  write(text);
}

void Progress::draw(bool force) {
  const Clock::time_point now = Clock::now();
  if (!force && now - m_drawn < kRedrawEvery) return;
  m_drawn = now;
  const double seconds = std::chrono::duration<double>(now - m_start).count();
  char head[96];
  std::snprintf(head, sizeof head, "%zu documents, %.0f a second  ", m_done,
                seconds > 0.05 ? static_cast<double>(m_done) / seconds : 0.0);
  const std::string line(head);
  const std::size_t columns = terminalColumns(m_fd) - 1;  // the last column would wrap
  write(kClearLine + line + fitted(m_folder, columns > line.size() ? columns - line.size() : 0));
}

void Progress::write(const std::string& text) {
  // Standard error gone: there is nothing else to tell it to.
  (void)platform::writeAll(m_fd, text);
}

}  // namespace edorix::cli
