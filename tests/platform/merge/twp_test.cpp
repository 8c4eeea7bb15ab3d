// twp merges real PDFs in the order given and fails cleanly on bad input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/child_process.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using edorix::test::PdfPage;
using edorix::test::ProgramRun;
using edorix::test::TempDir;

// Runs twp with `args`.
ProgramRun twp(const std::vector<std::string>& args) {
  std::vector<std::string> all{std::string(EDORIX_TWP_FOLDER) + "/twp"};
  all.insert(all.end(), args.begin(), args.end());
  return edorix::test::runProgram(all);
}

std::vector<double> widths(const std::string& path) {
  std::vector<double> result;
  for (const auto& page : edorix::test::readPdfPages(path)) result.push_back(page.width);
  return result;
}

std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A PDF of one page (100 by 200) below a chain of `levels` page tree nodes, as text. The
// catalog's /Pages names the top node, or with `fromThePage` the page itself, from which
// readers climb up through /Parent; with `loop` the lowest node has the top as a kid too.
std::string nestedPageTree(int levels, bool fromThePage = false, bool loop = false) {
  // Object 1 is the catalog, 2 to levels + 1 the nodes from the top down, then the page.
  const int page = levels + 2;
  const auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
  std::vector<std::string> objects{"<< /Type /Catalog /Pages " + ref(fromThePage ? page : 2) +
                                   " >>"};
  for (int node = 2; node < page; ++node) {
    objects.push_back("<< /Type /Pages /Kids [" + ref(node + 1) +
                      (loop && node == page - 1 ? " " + ref(2) : "") + "] /Count 1" +
                      (node > 2 ? " /Parent " + ref(node - 1) : "") + " >>");
  }
  objects.push_back("<< /Type /Page /Parent " + ref(page - 1) + " /MediaBox [0 0 100 200] >>");
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 " + std::to_string(page + 1) + "\n0000000000 65535 f \n";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xrefAt = pdf.size();
  return pdf + xref + "trailer\n<< /Size " + std::to_string(page + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
}

// A twp started in the background, with SIGINT, SIGTERM and SIGHUP at their defaults and
// unblocked, whatever the test was started with; killed and reaped at the end unless
// reaped before.
class RunningTwp {
 public:
  explicit RunningTwp(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(EDORIX_TWP_FOLDER) + "/twp");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, number);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~RunningTwp() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      wait(0);
    }
  }
  RunningTwp(const RunningTwp&) = delete;
  RunningTwp& operator=(const RunningTwp&) = delete;

  pid_t pid() const { return m_pid; }
  // Waits for it to stop (`options` WUNTRACED) or to end; its wait status.
  int wait(int options) {
    int status = 0;
    while (::waitpid(m_pid, &status, options) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(status)) m_pid = -1;
    return status;
  }

 private:
  pid_t m_pid = -1;
};

// Waits for a file whose name starts with `prefix` to be created in the folder `watch`
// watches (an inotify descriptor); false when none came within a minute.
bool awaitCreation(int watch, const std::string& prefix) {
  alignas(inotify_event) char buffer[4096];
  pollfd ready{watch, POLLIN, 0};
  while (::poll(&ready, 1, 60'000) > 0) {
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

TEST(Twp, MergesThePagesOfTheInputsInOrder) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}, {101, 200}});
  edorix::test::writePdf(dir / "b.pdf", {{300, 200}});
  edorix::test::writePdf(dir / "c.pdf", {{400, 200}, {401, 200}, {402, 200}});
  const ProgramRun run = twp({dir / "b.pdf", dir / "a.pdf", dir / "c.pdf", dir / "b.pdf", "cat",
                              "output", dir / "all.pdf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(widths(dir / "all.pdf"), (std::vector<double>{300, 100, 101, 400, 401, 402, 300}));
  // The mode of any new file, not that of a private temporary one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "all.pdf").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(Twp, ReplacesAnExistingTargetEvenWhenItIsAnInput) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}});
  edorix::test::writePdf(dir / "b.pdf", {{300, 200}});
  const ProgramRun run = twp({dir / "a.pdf", dir / "b.pdf", "cat", "output", dir / "a.pdf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(widths(dir / "a.pdf"), (std::vector<double>{100, 300}));
}

TEST(Twp, BadInputEndsWithAMessageAndNoOutput) {
  TempDir dir;
  edorix::test::writePdf(dir / "good.pdf", {{100, 200}, {101, 200}});
  edorix::test::writeFile(dir / "garbage.pdf", "this is not a PDF at all\n");
  const std::string good = edorix::test::readFile(dir / "good.pdf");
  edorix::test::writeFile(dir / "truncated.pdf", good.substr(0, 20));
  edorix::test::writeFile(dir / "empty.pdf", "");
  edorix::test::writePdf(dir / "no pages.pdf", {});
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.pdf");
  // A folder that holds a file where the output should go: only the final rename fails.
  edorix::test::writeFile(dir / "taken.pdf/inside", "kept");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{dir / "good.pdf", dir / "missing.pdf", "cat", "output", dir / "out.pdf"}, "missing.pdf"},
      {{dir / "good.pdf", dir / "garbage.pdf", "cat", "output", dir / "out.pdf"}, "garbage.pdf"},
      {{dir / "truncated.pdf", "cat", "output", dir / "out.pdf"}, "truncated.pdf"},
      {{dir / "empty.pdf", "cat", "output", dir / "out.pdf"}, "empty.pdf"},
      {{dir / "good.pdf", dir / "no pages.pdf", "cat", "output", dir / "out.pdf"},
       "no pages.pdf has no pages"},
      // Neither waits for a writer nor reads from a device for ever.
      {{dir / "pipe.pdf", "cat", "output", dir / "out.pdf"}, "pipe.pdf: not a regular file"},
      {{"/dev/zero", "cat", "output", dir / "out.pdf"}, "/dev/zero: not a regular file"},
      {{dir / "folder.pdf", "cat", "output", dir / "out.pdf"}, "folder.pdf: not a regular file"},
      {{"cat", "output", dir / "out.pdf"}, "no input"},
      {{dir / "good.pdf", dir / "out.pdf"}, "usage"},
      {{dir / "good.pdf", "cat", "output", dir / "no folder/out.pdf"}, "cannot write"},
      {{dir / "good.pdf", "cat", "output", dir / "taken.pdf"}, "cannot write"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = twp(c.args);
    EXPECT_NE(run.status, 0) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
  // Nothing was written: neither the target nor a partial file.
  EXPECT_EQ(listing(dir.path()),
            (std::vector<std::string>{"empty.pdf", "folder.pdf", "garbage.pdf", "good.pdf",
                                      "no pages.pdf", "pipe.pdf", "taken.pdf", "truncated.pdf"}));
  EXPECT_EQ(edorix::test::readFile(dir / "taken.pdf/inside"), "kept");
}

// Ctrl-C, SIGTERM or SIGHUP while the merge is being written: the partial file, which holds
// pieces of the user's documents, is removed and twp ends by the signal, so that whoever
// started it sees it interrupted. twp is stopped as soon as its partial file appears and
// sent the signal while stopped, so that the signal always comes in the middle of the write.
TEST(Twp, AnInterruptedMergeRemovesItsPartialFileAndEndsByTheSignal) {
  TempDir dir;
  // Eight times 4 MB to compress keeps twp writing for about a second.
  edorix::test::writeBulkyPdf(dir / "bulky.pdf", 4 << 20);
  std::vector<std::string> args(8, dir / "bulky.pdf");
  std::filesystem::create_directory(dir / "out");
  args.insert(args.end(), {"cat", "output", dir / "out/all.pdf"});
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (dir / "out").c_str(), IN_CREATE), 0);
    RunningTwp twp(args);
    ASSERT_GT(twp.pid(), 0);
    const bool created = awaitCreation(watch, ".twp-");
    ::close(watch);
    ASSERT_TRUE(created);
    ::kill(twp.pid(), SIGSTOP);
    ASSERT_TRUE(WIFSTOPPED(twp.wait(WUNTRACED)));
    const std::vector<std::string> written = listing(dir / "out");
    ASSERT_TRUE(written.size() == 1 && written[0].rfind(".twp-", 0) == 0)
        << "the merge was over before it was stopped";
    ::kill(twp.pid(), number);
    ::kill(twp.pid(), SIGCONT);
    const int status = twp.wait(0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
    EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{});
  }
}

// QPDF walks a page tree by recursion; a tree nested some 20,000 levels deep overflowed the
// stack. Past 1,000 levels an input is refused as any bad input is; up to there it merges.
TEST(Twp, RefusesAnInputWhosePageTreeIsNestedTooDeep) {
  TempDir dir;
  struct Case {
    std::string name;
    std::string pdf;
    std::string message;
  };
  const std::string tooDeep = "its page tree is nested deeper than 1000 levels";
  const std::vector<Case> cases{
      {"just too deep.pdf", nestedPageTree(1001), tooDeep},
      {"crashed.pdf", nestedPageTree(20000), tooDeep},
      // Readers take the top of the tree from the page's parents.
      {"from the page.pdf", nestedPageTree(1001, true), tooDeep},
      // A loop is not followed for ever: QPDF refuses it.
      {"loop.pdf", nestedPageTree(3, false, true), ""},
  };
  for (const auto& c : cases) {
    edorix::test::writeFile(dir / c.name, c.pdf);
    const ProgramRun run = twp({dir / c.name, "cat", "output", dir / "out.pdf"});
    EXPECT_EQ(run.status, 3) << c.name;
    EXPECT_NE(run.errors.find("cannot read " + (dir / c.name) + ": " + c.message),
              std::string::npos)
        << run.errors;
    std::filesystem::remove(dir / c.name);
  }
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{});

  edorix::test::writeFile(dir / "deep.pdf", nestedPageTree(1000));
  const ProgramRun run = twp({dir / "deep.pdf", "cat", "output", dir / "out.pdf"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(widths(dir / "out.pdf"), std::vector<double>{100});
}

// A target name of up to the file system's limit of 255 bytes is written: the temporary
// file beside it has a short name of its own.
TEST(Twp, WritesATargetWhoseNameIsAsLongAsTheFileSystemAllows) {
  TempDir dir;
  edorix::test::writePdf(dir / "a.pdf", {{100, 200}});
  for (const std::size_t length : {244, 255}) {
    const std::string name = std::string(length - 4, 'n') + ".pdf";
    const ProgramRun run = twp({dir / "a.pdf", "cat", "output", dir / name});
    ASSERT_EQ(run.status, 0) << length << ": " << run.errors;
    EXPECT_EQ(widths(dir / name), (std::vector<double>{100})) << length;
    std::filesystem::remove(dir / name);
  }
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"a.pdf"}));
}

}  // namespace
