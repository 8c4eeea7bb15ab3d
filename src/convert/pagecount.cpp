#include "convert/pagecount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <string_view>

#include "platform/fs.h"

namespace edorix::convert {
namespace {

constexpr std::string_view kCountKey = "/Count ";
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

// Finds "/Count " followed by digits in bytes fed piece by piece, so that a match
// may straddle two pieces.
class CountScanner {
 public:
  void feed(std::string_view bytes) {
    for (char c : bytes) step(c);
  }
  // Ends the input: digits running up to the end still count.
  std::int64_t finish() {
    endNumber();
    return m_largest;
  }

 private:
  void step(char c) {
    if (m_matched == kCountKey.size()) {
      if (c >= '0' && c <= '9') {
        const int digit = c - '0';
        if (m_value > (kLargest - digit) / 10) m_tooLarge = true;
        if (!m_tooLarge) m_value = m_value * 10 + digit;
        m_digits = true;
        return;
      }
      endNumber();
    }
    if (c == kCountKey[m_matched])
      ++m_matched;
    else
      m_matched = c == kCountKey[0] ? 1 : 0;
  }
  void endNumber() {
    if (m_digits && !m_tooLarge && m_value > m_largest) m_largest = m_value;
    m_matched = 0;
    m_value = 0;
    m_digits = false;
    m_tooLarge = false;
  }

  std::size_t m_matched = 0;
  std::int64_t m_value = 0;
  bool m_digits = false;
  bool m_tooLarge = false;
  std::int64_t m_largest = 0;
};

}  // namespace

std::int64_t GetPages(const std::string& path) {
  if (path.empty()) return 0;
  // Non-blocking, so that a pipe standing at the path cannot hold the job.
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  CountScanner scanner;
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 0;
    if (got == 0) break;
    scanner.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  return scanner.finish();
}

std::string totalLine(const std::vector<std::int64_t>& counts) {
  std::int64_t total = 0;
  for (std::int64_t count : counts) {
    if (count > 0 && total > kLargest - count)
      total = kLargest;
    else
      total += count;
  }
  return "总（total）:" + std::to_string(total);
}

}  // namespace edorix::convert
