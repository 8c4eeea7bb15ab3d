#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// What `edorix detect` tells on standard error: problems always, and on a terminal a
// progress line redrawn in place and a summary at the end.
namespace edorix::cli {

class Progress {
 public:
  // Writes to the descriptor `fd`; the progress line and the summary only when
  // `terminal` (standard error is a terminal).
  Progress(int fd, bool terminal);

  // A line of its own (a problem), written above the progress line.
  void message(const std::string& line);
  // A folder the search is in.
  void searching(const std::string& folder);
  // A document done, with its rows.
  void documentDone(const std::string& document, const std::vector<std::string>& rows);
  // Clears the progress line and writes the summary: documents, time, rate, names the
  // type filter left out, and every row text with how many times it came, most first
  // (documents without a row as "(no row)").
  void finish(std::size_t leftOut);

 private:
  using Clock = std::chrono::steady_clock;

  // Redraws the progress line unless it was drawn moments ago (or `force`).
  void draw(bool force);
  void write(const std::string& text);

  int m_fd;
  bool m_terminal;
  Clock::time_point m_start = Clock::now();
  Clock::time_point m_drawn{};
  std::size_t m_done = 0;
  std::string m_folder;
  std::map<std::string, std::size_t> m_tally;
  std::mutex m_mutex;
};

}  // namespace edorix::cli
