// `edorix convert` as a user runs it, on the real LibreOffice: where each option puts the
// PDFs (a name two documents would share included), the records and the exit status, and
// a run whose office is killed under it, the order in which one office takes documents.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/child_process.h"
#include "support/convert_records.h"
#include "support/office_processes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using edorix::test::fixture;
using edorix::test::processesMentioning;
using edorix::test::ProgramRun;
using edorix::test::TempDir;
using edorix::test::writeFile;

namespace {

constexpr const char* kHeader = "path\tstatus\tpages\toutput\tcause\n";

using Record = edorix::test::ConvertRecord;
using edorix::test::convertRecords;

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool isPdf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(5, '\0');
  file.read(start.data(), 5);
  return start == "%PDF-";
}

class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fixture("python-docx/doc-default.docx").empty());
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    fs::create_directories(docs + "/sub");
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "home");
    fs::copy_file(fixture("python-docx/doc-default.docx"), docs + "/a.docx");  // 1 page
    fs::copy_file(fixture("easyexcel/t02.xlsx"), docs + "/a.xlsx");            // 3 pages
    fs::copy_file(fixture("python-docx/doc-default.docx"), docs + "/sub/b.DOCX");
  }
  void TearDown() override {
    EXPECT_TRUE(processesMentioning(dir.path()).empty()) << "an office outlived the command";
  }

  ProgramRun convert(std::vector<std::string> args) {
    args.insert(args.begin(), {EDORIX_PROGRAM, "convert"});
    return edorix::test::runProgram(args);
  }

  TempDir dir;
  const std::string docs = dir / "docs";
};

TEST_F(ConvertCommand, EachOptionWritesItsOutputs) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> outputs;  // document -> its output file
  };
  const std::string out = dir / "out";
  const std::string merged = dir / "merged.pdf";
  const std::vector<Case> cases = {
      {"beside",
       {docs + "/a.docx", docs + "/sub/b.DOCX"},
       {{docs + "/a.docx", docs + "/a.pdf"}, {docs + "/sub/b.DOCX", docs + "/sub/b.pdf"}}},
      // The folder lists a.docx before a.xlsx: the workbook gets the numbered name.
      {"out, a name taken",
       {"--out", out, "--jobs", "2", docs},
       {{docs + "/a.docx", out + "/a.pdf"},
        {docs + "/a.xlsx", out + "/a (2).pdf"},
        {docs + "/sub/b.DOCX", out + "/b.pdf"}}},
      {"merge", {"--merge", merged, docs + "/a.xlsx", docs + "/a.docx"}, {{merged, merged}}},
  };
  for (const Case& c : cases) {
    const ProgramRun run = convert(c.args);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.errors;
    const auto byPath = convertRecords(run.output);
    for (const auto& [document, output] : c.outputs) {
      ASSERT_TRUE(byPath.contains(document)) << c.name << ": " << document << "\n" << run.output;
      EXPECT_EQ(byPath.at(document).status, "ok") << c.name << ": " << document;
      EXPECT_EQ(byPath.at(document).output, output) << c.name;
      EXPECT_TRUE(isPdf(output)) << c.name << ": " << output;
    }
  }
  // A JSON record names the numbered file as well.
  const ProgramRun json =
      convert({"--format", "json", "--out", out, docs + "/a.docx", docs + "/a.xlsx"});
  EXPECT_NE(json.output.find("{\"path\":\"" + docs +
                             "/a.xlsx\",\"status\":\"ok\",\"pages\":3,"
                             "\"output\":\"" +
                             out + "/a (2).pdf\",\"cause\":\"\"}\n"),
            std::string::npos)
      << json.output;
  // The merged file holds the workbook's three pages and the document's one.
  EXPECT_EQ(convertRecords(convert({"--merge", merged, docs + "/a.xlsx", docs + "/a.docx"}).output)
                .at(merged)
                .pages,
            "4");
}

TEST_F(ConvertCommand, DamagedDocumentFailsWithItsCauseAndExitStatusOne) {
  writeFile(docs + "/broken.docx", "PK\x03\x04 and then nothing of a zip");
  const ProgramRun run = convert({docs + "/broken.docx", docs + "/a.docx", dir / "gone.xlsx"});
  EXPECT_EQ(run.status, 1) << run.errors;
  const auto byPath = convertRecords(run.output);
  ASSERT_EQ(byPath.size(), 3U) << run.output;
  const Record& broken = byPath.at(docs + "/broken.docx");
  EXPECT_EQ(broken.status, "failed");
  EXPECT_EQ(broken.output, "");
  EXPECT_EQ(broken.cause, "the file cannot be opened, it may not be a proper Word file");
  const Record& good = byPath.at(docs + "/a.docx");
  EXPECT_EQ(good.status, "ok");
  EXPECT_EQ(good.pages, "1");
  EXPECT_EQ(good.output, docs + "/a.pdf");
  EXPECT_EQ(good.cause, "");
  EXPECT_EQ(byPath.at(dir / "gone.xlsx").status, "failed");
  EXPECT_EQ(byPath.at(dir / "gone.xlsx").cause, "No such file or directory");
  EXPECT_FALSE(fs::exists(docs + "/broken.pdf"));
}

// One office takes the documents biggest file first, whatever order they were given in: a
// big document dealt last would keep its office at work after the others are done. Its
// records come in the order the documents were converted; the names of the PDFs still
// follow the order given.
TEST_F(ConvertCommand, BiggestDocumentIsConvertedFirst) {
  ASSERT_LT(fs::file_size(docs + "/a.xlsx"), fs::file_size(docs + "/a.docx"));
  const ProgramRun run =
      convert({"--jobs", "1", "--out", dir / "out", docs + "/a.xlsx", docs + "/a.docx"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, std::string(kHeader) + docs + "/a.docx\tok\t1\t" + (dir / "out/a (2).pdf") +
                            "\t\n" + docs + "/a.xlsx\tok\t3\t" + (dir / "out/a.pdf") + "\t\n");
}

// The program started with standard output into `outputFile` and standard error into
// `errorFile`, and reaped at the end.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& args, const std::string& outputFile,
                 const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningProgram() {
    if (m_pid > 0 && !m_reaped) {
      ::kill(m_pid, SIGKILL);
      wait();
    }
  }
  pid_t pid() const { return m_pid; }
  int wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_reaped = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_reaped = false;
};

TEST_F(ConvertCommand, DocumentWhoseOfficeIsKilledIsConvertedOnAFreshOne) {
  for (int i = 0; i < 6; ++i)
    fs::copy_file(fixture("easyexcel/t02.xlsx"), docs + "/w" + std::to_string(i) + ".xlsx");
  const std::string output = dir / "records.tsv";
  const std::string errors = dir / "errors.txt";
  RunningProgram program({EDORIX_PROGRAM, "convert", "--jobs", "2", "--out", dir / "out", docs},
                         output, errors);
  ASSERT_GT(program.pid(), 0);
  // An office that listens on its pipe has been handed a document to open.
  pid_t office = 0;
  ASSERT_TRUE(edorix::test::waitUntil(
      [&] {
        for (const pid_t pid : processesMentioning(dir.path()))
          if (!edorix::test::listeningSockets(pid).empty()) office = pid;
        return office != 0;
      },
      std::chrono::seconds(120), std::chrono::milliseconds(20)));
  ASSERT_EQ(::kill(office, SIGKILL), 0);
  EXPECT_EQ(program.wait(), 0);
  const std::string text = contents(output);
  const auto byPath = convertRecords(text);
  EXPECT_EQ(byPath.size(), 9U) << text;
  for (const auto& [document, record] : byPath) {
    EXPECT_EQ(record.status, "ok") << document << ": " << record.cause;
    EXPECT_TRUE(isPdf(record.output)) << document;
  }
  // The office was killed while it had a document; that document was tried once more.
  EXPECT_NE(contents(errors).find(": the office ended under it; trying it on a fresh office\n"),
            std::string::npos)
      << contents(errors);
}

}  // namespace
