// twp: writes one PDF holding the pages of the input PDFs in the order given.
//
//   twp IN1.pdf IN2.pdf ... cat output OUT.pdf
//
// The output is written to a temporary file beside OUT.pdf and renamed at the end, so
// a failed merge (missing, damaged or page-less input, an input that is not a regular
// file or whose page tree is nested too deep, no input, unwritable target) leaves no
// partial file; the message goes to standard error and the exit status is not 0. A merge
// ended by SIGINT, SIGTERM or SIGHUP removes its partial file too, then ends by that
// signal. Arguments are taken literally: every argument before the final "cat output OUT"
// is an input file.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "page_tree.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kInputError = 3;
constexpr int kOutputError = 4;

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "twp: %s\n", message.c_str());
  return status;
}

// The signals that end a merge from outside: Ctrl-C, a request to end, the end of the
// terminal's session.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The partial file's name for the signal handler, empty while there is none. It is only
// changed with the ending signals blocked, so the handler never sees half a name, and a
// file is never there without its name here.
char g_partialName[PATH_MAX];

// Removes the partial file, which holds pieces of the user's documents, then ends twp as
// the signal would have, so that whoever started it sees it ended by that signal. The
// signal, raised again while its handler runs, ends twp as soon as the handler returns.
// Only calls that are safe in a signal handler.
void removePartialAndEnd(int number) {
  if (g_partialName[0] != '\0') ::unlink(g_partialName);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// Has the ending signals remove the partial file. A signal twp was started with ignored
// (by nohup, or as a background job) stays ignored.
void removePartialOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = removePartialAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int number : kEndingSignals) sigaddset(&action.sa_mask, number);
  for (const int number : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

// Holds the ending signals back while it lives; one that comes meanwhile is handled when
// it ends.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int number : kEndingSignals) sigaddset(&signals, number);
    ::sigprocmask(SIG_BLOCK, &signals, &m_before);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &m_before, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t m_before;
};

// The temporary output: a file of a short name of its own, created exclusively in the
// target's folder (so that the final rename stays within one file system, whatever the
// length of the target's name), removed unless the merge got through to the rename, by
// the ending signals too once removePartialOnEndingSignals has been called.
class PartialFile {
 public:
  explicit PartialFile(const std::filesystem::path& folder)
      : m_path((folder / ".twp-XXXXXX").string()) {
    // A longer name could not be created (it is past the system's limit for a path), nor
    // kept for the signal handler.
    if (m_path.size() >= sizeof g_partialName) {
      m_error = std::strerror(ENAMETOOLONG);
      m_path.clear();
      return;
    }
    int fd = -1;
    {
      const EndingSignalsBlocked blocked;
      fd = ::mkostemp(m_path.data(), O_CLOEXEC);
      if (fd >= 0) std::memcpy(g_partialName, m_path.c_str(), m_path.size() + 1);
    }
    if (fd < 0) {
      m_error = std::strerror(errno);
      m_path.clear();
      return;
    }
    // mkostemp makes the file private; the merged file gets the usual mode instead.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
      m_error = std::strerror(errno);
      ::close(fd);
    }
  }
  ~PartialFile() {
    if (m_file) std::fclose(m_file);
    const EndingSignalsBlocked blocked;
    if (!m_path.empty()) std::remove(m_path.c_str());
    g_partialName[0] = '\0';
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  // The open file; null when it could not be created (error() says why).
  FILE* file() const { return m_file; }
  const std::string& error() const { return m_error; }
  const std::string& path() const { return m_path; }
  // Hands the file over to a writer that closes it.
  FILE* release() { return std::exchange(m_file, nullptr); }
  // Renames the file to `target`, where it stays. The ending signals are held back
  // meanwhile: the handler must not remove a name that is no longer this file's.
  std::error_code renameTo(const std::filesystem::path& target) {
    const EndingSignalsBlocked blocked;
    std::error_code ec;
    std::filesystem::rename(m_path, target, ec);
    if (!ec) {
      m_path.clear();
      g_partialName[0] = '\0';
    }
    return ec;
  }

 private:
  std::string m_path;
  std::string m_error;
  FILE* m_file = nullptr;
};

// What a file of mode `mode` that is not a regular file is, for a message.
std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

// Opens `input` for reading, only when it is a regular file: a pipe or a device could
// hold the merge for ever. Null with `error` set otherwise.
FILE* openRegularFile(const std::string& input, std::string& error) {
  const int fd = ::open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? "no such file" : std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "not a regular file (" + kindOf(info.st_mode) + ")";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    error = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || args[args.size() - 3] != "cat" || args[args.size() - 2] != "output") {
    return fail(kUsageError, "usage: twp IN1.pdf IN2.pdf ... cat output OUT.pdf");
  }
  const std::vector<std::string> inputs(args.begin(), args.end() - 3);
  const std::string target = args.back();
  if (inputs.empty()) return fail(kUsageError, "no input PDF given");

  std::vector<std::unique_ptr<QPDF>> sources;  // must live until the output is written
  QPDF merged;
  merged.emptyPDF();
  QPDFPageDocumentHelper pages(merged);
  for (const auto& input : inputs) {
    std::string error;
    FILE* file = openRegularFile(input, error);
    if (!file) return fail(kInputError, "cannot read " + input + ": " + error);
    try {
      auto source = std::make_unique<QPDF>();
      source->setSuppressWarnings(true);
      source->processFile(input.c_str(), file, true);
      // QPDF walks the page tree by recursion: one nested deep enough would overflow the
      // stack when it lists or copies the pages.
      if (edorix::twp::pageTreeDepth(*source, edorix::twp::kMaxPageTreeDepth) >
          edorix::twp::kMaxPageTreeDepth) {
        return fail(kInputError, "cannot read " + input + ": its page tree is nested deeper than " +
                                     std::to_string(edorix::twp::kMaxPageTreeDepth) + " levels");
      }
      const auto sourcePages = QPDFPageDocumentHelper(*source).getAllPages();
      if (sourcePages.empty()) return fail(kInputError, input + " has no pages");
      for (const auto& page : sourcePages) pages.addPage(page, false);
      sources.push_back(std::move(source));
    } catch (const std::exception& e) {
      return fail(kInputError, "cannot read " + input + ": " + e.what());
    }
  }

  const std::filesystem::path targetPath(target);
  const std::filesystem::path folder =
      targetPath.has_parent_path() ? targetPath.parent_path() : std::filesystem::path(".");
  removePartialOnEndingSignals();
  PartialFile partial(folder);
  if (!partial.file()) return fail(kOutputError, "cannot write " + target + ": " + partial.error());
  try {
    QPDFWriter writer(merged, partial.path().c_str(), partial.release(), true);
    writer.write();
  } catch (const std::exception& e) {
    return fail(kOutputError, "cannot write " + target + ": " + e.what());
  }
  if (const std::error_code ec = partial.renameTo(targetPath)) {
    return fail(kOutputError, "cannot write " + target + ": " + ec.message());
  }
  return 0;
}
