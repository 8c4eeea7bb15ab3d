// Ending the companion program: real processes, copies of `sleep` under the names a
// user may meet, ended by the main window's Command6 or by KillProcessByName.
#include "printopts/processcontrol.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/ui/form1.h"
#include "support/child_process.h"
#include "support/fake_processes.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace edorix::printopts {
namespace {

namespace fs = std::filesystem;
using platform::EndStatus;

constexpr const char* kSleep = "/usr/bin/sleep";

using Child = edorix::test::SleepingChild;

// The real processes of this user, narrowed to the children this test started: the
// names and the ending are the system's own, and no other program's processes of the
// same name (another test's, the user's) are touched.
class OwnChildren : public platform::Processes {
 public:
  void add(int pid) { m_pids.insert(pid); }
  std::vector<platform::ProcessInfo> list() override {
    std::vector<platform::ProcessInfo> mine;
    for (const auto& process : m_real.list())
      if (m_pids.count(process.pid)) mine.push_back(process);
    return mine;
  }
  platform::EndResult end(int pid) override { return m_real.end(pid); }

 private:
  platform::ProcProcesses m_real;
  std::set<int> m_pids;
};

// A copy of `sleep` named `name` in `dir`, made once.
std::string sleepCopy(const test::TempDir& dir, const std::string& name) {
  const std::string copy = dir / name;
  if (fs::exists(copy)) return copy;
  fs::copy_file(kSleep, copy);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return copy;
}

TEST(Command6, EndsEveryProcessOfTheCompanionProgramAndNoOther) {
  struct Started {
    const char* name;   // the program file's name
    const char* argv0;  // its first argument; null: its path
    bool ends;
  };
  struct Case {
    const char* what;
    std::vector<Started> started;
  };
  const Case cases[] = {
      {"none runs: nothing changes, and a name that only begins alike is left",
       {{"tarnwellzhan.exe.bak", nullptr, false}, {"tarnwellzhan", nullptr, false}}},
      {"the same name in capital letters", {{"TARNWELLZHAN.EXE", nullptr, true}}},
      {"three at once end on one click",
       {{"tarnwellzhan.exe", nullptr, true},
        {"tarnwellzhan.exe.bak", nullptr, false},
        {"tarnwellzhan.exe", nullptr, true},
        {"tarnwellzhan", nullptr, false},
        {"tarnwellzhan.exe", nullptr, true}}},
      // A Windows program run through a loader shows its name only in its first argument.
      {"a loader's program named by its first argument",
       {{"sleep", "C:\\Program Files\\Tarnwell\\TarnwellZhan.exe", true}}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    app::ui::Services services = test::fakeServices(dir.path());
    services.processes = std::make_unique<OwnChildren>();
    auto& processes = test::fakeOf<OwnChildren>(services.processes);
    app::ui::Form1 form(services);
    std::vector<std::unique_ptr<Child>> children;
    for (const Started& s : c.started) {
      const std::string program = sleepCopy(dir, s.name);
      children.push_back(std::make_unique<Child>(program, s.argv0 ? s.argv0 : program));
      ASSERT_GT(children.back()->pid(), 0) << c.what;
      processes.add(children.back()->pid());
    }
    auto* command6 = form.findChild<QPushButton*>(QStringLiteral("Command6"));
    ASSERT_NE(command6, nullptr);
    command6->click();
    for (std::size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(children[i]->running(), !c.started[i].ends) << c.what << ": " << c.started[i].name;
  }
}

TEST(KillProcessByName, EndsOnlyTheFirstMatchEvenWhenItCannotBeEnded) {
  test::TempDir dir;
  OwnChildren processes;
  const std::string program = sleepCopy(dir, "tarnwellzhan.exe");
  Child first(program, program);
  Child second(program, program);
  ASSERT_GT(first.pid(), 0);
  ASSERT_GT(second.pid(), 0);
  processes.add(first.pid());
  processes.add(second.pid());
  const KillOutcome outcome = KillProcessByName(processes, "Tarnwellzhan.EXE");
  EXPECT_EQ(outcome.pid, std::min(first.pid(), second.pid()));
  EXPECT_TRUE(outcome.ended.ok()) << outcome.ended.message;
  EXPECT_EQ(first.running() + second.running(), 1);

  // A process that refuses is met again by every call; those after it stay.
  test::FakeProcesses fake;
  const int refusing = fake.add("tarnwellzhan.exe");
  const int after = fake.add("tarnwellzhan.exe");
  fake.refuse(refusing, EndStatus::NotPermitted);
  for (int i = 0; i < 3; ++i) {
    const KillOutcome met = KillProcessByName(fake, "tarnwellzhan.exe");
    EXPECT_EQ(met.pid, refusing);
    EXPECT_EQ(met.ended.status, EndStatus::NotPermitted);
  }
  EXPECT_EQ(fake.ended, std::vector<int>({refusing, refusing, refusing}));
  EXPECT_EQ(fake.running.size(), 2u);
  EXPECT_EQ(fake.running.back().pid, after);
  EXPECT_EQ(KillProcessByName(fake, "").pid, 0);
}

TEST(KillProcessByName, NeverEndsAProcessOfAnotherUserEvenAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  test::TempDir dir;
  // A name of this test's own, so that no other program's processes are at stake.
  const std::string name = "tarnwellzhan-" + std::to_string(getpid()) + ".exe";
  const std::string program = sleepCopy(dir, name);
  for (fs::path p = program; p.has_parent_path() && p != p.parent_path(); p = p.parent_path()) {
    if (p == fs::temp_directory_path()) break;
    fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
  }
  Child others(program, program, /*asNobody=*/true);
  Child own(program, program);
  ASSERT_GT(others.pid(), 0);
  ASSERT_GT(own.pid(), 0);

  // Whichever of the two has the lower id, the other user's is never met: not before the
  // own one, nor once that one has gone.
  platform::ProcProcesses processes;
  const KillOutcome first = KillProcessByName(processes, name);
  EXPECT_EQ(first.pid, own.pid());
  EXPECT_FALSE(own.running());
  EXPECT_EQ(KillProcessByName(processes, name).pid, 0);
  EXPECT_TRUE(others.running()) << "another user's process was ended";
}

}  // namespace
}  // namespace edorix::printopts
