#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace edorix::test {

namespace {

constexpr uid_t kNobody = 65534;

// Hands `folder` and everything below it to `user`, links as themselves.
void handOver(const std::string& folder, uid_t user) {
  namespace fs = std::filesystem;
  (void)!::lchown(folder.c_str(), user, user);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    (void)!::lchown(it->path().c_str(), user, user);
}

}  // namespace

std::string asUnprivilegedUser(const std::string& folder,
                               const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  handOver(folder, kNobody);

  int channel[2];
  if (::pipe(channel) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child < 0) return "<no fork>";
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    const std::string result = body();
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<the unprivileged run failed, status " + std::to_string(status) + ">";
  // What the body left behind belongs to root again, so the test can clean up.
  handOver(folder, 0);
  return result;
}

}  // namespace edorix::test
