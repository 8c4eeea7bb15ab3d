/*
 * Finds the twp merge tool, either beside the program or in an absolute folder on PATH, and runs
 * it once per merge with each input and the target rewritten to be reached through the held
 * folders. The tool starts with standard input and output on /dev/null and its standard error
 * going into a pipe, and only the held folders' descriptors stay open in it. Its error text is
 * read until the pipe closes, the tool is waited for, and the descriptor paths in that text are
 * turned back into the folders' paths. TwpMergeRunner::run hands its stored options to runMerge().
 */
#include "platform/merge.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

extern char** environ;

namespace edorix::platform {
namespace {

// Appending stops once the message holds this many bytes, but a chunk that crosses the mark is
// kept whole, so up to 4607 bytes can be held; reading still goes on, so the tool never stalls on
// a full pipe.
constexpr std::size_t kMaxMessage = 4096;

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  // stat() follows links, so a link to an executable regular file counts; access() checks execute
  // rights for the real user.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Descriptors owned for the duration of one run.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void reset() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

MergeResult mergeFailure(MergeStatus status, std::string message, int exitCode = 0) {
  MergeResult result;
  result.status = status;
  result.message = std::move(message);
  result.exitCode = exitCode;
  return result;
}

// The descriptors of the held folders the tool inherits, in ascending order; standard
// input, output and error are the tool's own.
std::vector<int> inheritedFolders(const std::vector<HeldFolder>& held) {
  std::vector<int> fds;
  for (const HeldFolder& folder : held)
    if (folder.fd > STDERR_FILENO) fds.push_back(folder.fd);
  std::sort(fds.begin(), fds.end());
  fds.erase(std::unique(fds.begin(), fds.end()), fds.end());
  return fds;
}

// The tool's message with each held folder named by its path again.
std::string withFolderPaths(std::string message, const std::vector<HeldFolder>& held) {
  for (const HeldFolder& folder : held) {
    if (folder.fd < 0) continue;
    const std::string reached = pathInOpenFolder(folder.fd, "");
    // "/" already ends in a separator, so it gets no second one.
    const std::string path = folder.path == "/" ? folder.path : folder.path + "/";
    for (std::size_t at = message.find(reached); at != std::string::npos;
         at = message.find(reached, at + path.size()))
      message.replace(at, reached.size(), path);
  }
  return message;
}

}  // namespace

std::vector<std::string> mergeArguments(const std::string& tool,
                                        const std::vector<std::string>& inputs,
                                        const std::string& target) {
  std::vector<std::string> args{tool};
  args.insert(args.end(), inputs.begin(), inputs.end());
  // With inputs a and b and target t this gives {tool, a, b, "cat", "output", t}.
  args.insert(args.end(), {"cat", "output", target});
  return args;
}

std::string findMergeTool(const std::string& programFolder) {
  if (!programFolder.empty()) {
    const std::string local = programFolder + "/twp";
    if (isExecutableFile(local)) return local;
  }
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  // The `<=` check lets the part after the last colon be examined too; empty and relative entries
  // are skipped, so "/usr/bin::bin" tries only /usr/bin.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/' && isExecutableFile(folder + "/twp")) {
      return folder + "/twp";
    }
    start = end + 1;
  }
  return {};
}

MergeResult runMerge(const std::vector<std::string>& inputs, const std::string& target,
                     const MergeOptions& options, const std::vector<HeldFolder>& held) {
  const std::string tool = findMergeTool(options.programFolder);
  if (tool.empty()) {
    return mergeFailure(MergeStatus::ToolMissing, "the merge tool twp was not found");
  }
  std::this_thread::sleep_for(options.delay);

  std::vector<std::string> reachedInputs;
  for (const std::string& input : inputs) reachedInputs.push_back(reachedThrough(input, held));
  std::vector<std::string> args = mergeArguments(tool, reachedInputs, reachedThrough(target, held));
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // With close-on-exec the tool gets neither end of the pipe directly; the write end reaches it
  // only as its standard error.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return mergeFailure(MergeStatus::StartFailed,
                        std::string("cannot start twp: ") + std::strerror(errno));
  }
  Fd readEnd(pipeFds[0]);
  Fd writeEnd(pipeFds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
  // The held folders stay open in the tool under their numbers (a dup2 onto itself clears
  // close-on-exec there); every other descriptor is closed.
  int next = 3;
  for (const int fd : inheritedFolders(held)) {
    // With held descriptors {5, 7} this closes 3 and 4, keeps 5, closes 6, keeps 7, and then
    // everything from 8 up is closed.
    for (; next < fd; ++next) posix_spawn_file_actions_addclose(&actions, next);
    posix_spawn_file_actions_adddup2(&actions, fd, fd);
    next = fd + 1;
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, next);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or the read below would never see end of file.
  writeEnd.reset();
  if (spawned != 0) {
    return mergeFailure(MergeStatus::StartFailed,
                        "cannot start " + tool + ": " + std::strerror(spawned));
  }

  // Called once, before the read loop blocks.
  if (options.processEvents) options.processEvents();

  // The tool's error text, read until it closes its end, then its end.
  std::string message;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(readEnd.get(), buffer, sizeof buffer);
    if (n > 0) {
      if (message.size() < kMaxMessage) message.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  message = withFolderPaths(std::move(message), held);
  // On success the tool's text is dropped; when a signal ends the tool, only the signal number is
  // reported.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) return mergeFailure(MergeStatus::ToolFailed, message, WEXITSTATUS(status));
  return mergeFailure(MergeStatus::ToolFailed,
                      "twp ended by signal " + std::to_string(WTERMSIG(status)));
}

MergeResult TwpMergeRunner::run(const std::vector<std::string>& inputs, const std::string& target,
                                const std::vector<HeldFolder>& held) {
  return runMerge(inputs, target, m_options, held);
}

}  // namespace edorix::platform
