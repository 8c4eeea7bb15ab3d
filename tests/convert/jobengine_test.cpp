// The conversion job's engine without a window, on the recording office: each document
// is reported by what really happened to it (its line names the cause, its count is that
// of a PDF the job wrote), a printer that is gone prints nothing elsewhere, a merge that
// fails says why and leaves the earlier copy, and a stop or an abandon ends the walk.
#include "convert/jobengine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/merge.h"
#include "support/fake_merge.h"
#include "support/fake_office.h"
#include "support/fake_printers.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace edorix::convert {
namespace {

namespace fs = std::filesystem;
using platform::office::CallStatus;
using printopts::OutputMode;
using test::readFile;
using test::writeFile;

// What the engine reported, as a window or a command line would show it.
class RecordingProgress : public JobProgress {
 public:
  // Asks the test's hook at each document's position whether to go on. With no hook set, every
  // document goes ahead, so a test that never sets it walks the whole list. The second count is
  // ignored.
  Next documentStarts(std::size_t position, std::size_t) override {
    return whenDocumentStarts ? whenDocumentStarts(position) : Next::Go;
  }
  void walkBegins(std::size_t count) override { walked = count; }
  // Appends the text and returns its index. The engine can later pass that index to correctLine to
  // rewrite the same entry. The flag is ignored.
  std::size_t addResultLine(const std::string& text, bool) override {
    lines.push_back(text);
    return lines.size() - 1;
  }
  // Uses at(), so an index that addResultLine never handed out throws instead of writing past the
  // end.
  void correctLine(std::size_t line, const std::string& text) override { lines.at(line) = text; }
  void workbookReached(const std::string& path) override { workbooks.push_back(path); }
  void addCount(std::int64_t pages) override { counts.push_back(pages); }
  // An output that was not written keeps a prefix, so comparing outputs tells a written file from
  // one only announced.
  void addOutput(const std::string& path, bool written) override {
    outputs.push_back(written ? path : "(not written) " + path);
  }

  // Empty by default, which documentStarts treats as Next::Go for every position.
  std::function<Next(std::size_t)> whenDocumentStarts;
  std::size_t walked = 0;
  std::vector<std::string> lines;
  std::vector<std::string> workbooks;
  std::vector<std::int64_t> counts;
  std::vector<std::string> outputs;
};

// Each run builds a new JobEngine over the same office, printers, merge, options and progress.
// Whatever a case sets on them (failures, printer lists, mode, recorded lines) carries into the
// next run until fresh() or a reassignment clears it.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { fs::create_directories(m_temp / "docs"); }

  std::string doc(const std::string& name) const { return m_temp / ("docs/" + name); }
  std::string paginor() const { return m_temp / "paginor/"; }
  // Maps each name to its path below docs/, in the given order. The engine gets the paginor folder
  // and a callback that always answers true; the test reads the summary it returns.
  JobSummary run(const std::vector<std::string>& names) {
    std::vector<std::string> documents;
    for (const std::string& name : names) documents.push_back(doc(name));
    JobEngine engine(JobEngineServices{*m_office, printers, merge, paginor(), [] { return true; }},
                     options, progress);
    return engine.run(documents);
  }
  test::FakeOffice& office() { return *m_office; }
  // A fresh office and a fresh report, for the next case of a table.
  void fresh() {
    m_office = std::make_unique<test::FakeOffice>();
    progress = RecordingProgress();
  }
  // Turning converting off makes the job send each document to `printer` instead of writing a PDF.
  void printOn(const std::string& printer) {
    options.output.converting = false;
    options.printer = printer;
  }

  test::TempDir m_temp;
  // Held through a pointer so that fresh() can swap in a new office with no recorded calls or
  // failures.
  std::unique_ptr<test::FakeOffice> m_office = std::make_unique<test::FakeOffice>();
  // One installed printer, which is also the current one, so printOn("Office Printer") finds it.
  test::FakePrinters printers{{"Office Printer"}, "Office Printer"};
  test::FakeMerge merge;
  RecordingProgress progress;
  printopts::JobOptions options;  // converting, beside the source
};

// An old PDF whose count no real file has: it must be neither counted nor touched.
const std::string kStalePdf = "%PDF-1.4\n/Type /Pages /Count 9223372036854775807\n%%EOF\n";

// One document type: the office call that writes its PDF, the one that prints it, and the name
// used in the cause of a document that does not open.
struct Kind {
  const char* name;
  const char* convertCall;  // the call that writes the PDF
  const char* printCall;    // the call that prints
  const char* kindName;     // in the text of a document that does not open
};

// ReadOnlyOpen applies only to workbooks; the loop skips it for the other kinds.
enum class Cause { Opens, DoesNotOpen, OutputFails, OfficeEnds, ReadOnlyOpen };

// A null convertText marks success. DoesNotOpen carries "" because its cause is built from the
// kind's name instead.
struct CauseCase {
  Cause cause;
  const char* what;
  const char* convertText;  // the cause shown in "（）" when converting; null for success
  const char* printText;    // ... and when printing
};

// Crosses two modes, three kinds and the causes. Each mode has four causes each for the document
// and the presentation and five for the workbook, which gives 13 cases per mode and 26 in all.
TEST_F(EngineTest, EachDocumentIsReportedByWhatHappenedToIt) {
  const Kind kinds[] = {
      {"a.docx", "SaveAs", "PrintOut", "Word"},
      {"a.pptx", "SaveAs", "PrintOut", "PowerPoint"},
      {"a.xlsx", "ExportAsFixedFormat", "Sheets(1).PrintOut", "Excel"},
  };
  const CauseCase causes[] = {
      {Cause::Opens, "it opens", nullptr, nullptr},
      {Cause::ReadOnlyOpen, "it opens read-only", nullptr, nullptr},
      {Cause::DoesNotOpen, "it does not open", "", ""},
      {Cause::OutputFails, "its output fails", "PDF文件不能写入：磁盘已满", "没有打印机"},
      {Cause::OfficeEnds, "the office ends under it", "办公软件意外退出或停止响应",
       "办公软件意外退出或停止响应"},
  };
  for (const bool converting : {true, false}) {
    for (const Kind& kind : kinds) {
      const bool workbook = std::string(kind.kindName) == "Excel";
      for (const CauseCase& c : causes) {
        if (c.cause == Cause::ReadOnlyOpen && !workbook) continue;
        SCOPED_TRACE(std::string(kind.name) + ", " + c.what +
                     (converting ? ", converting" : ", printing"));
        fresh();
        // Options are reset by hand, since fresh() keeps them and a printing case would otherwise
        // leave converting off.
        options = {};
        const std::string path = doc(kind.name);
        // The PDF that converting would write beside the source. Stale content is put there so the
        // test can see whether the job overwrote it.
        const std::string pdf = doc("a.pdf");
        if (c.cause != Cause::DoesNotOpen) {
          if (workbook)
            office().addWorkbook(path, {{"S1"}, c.cause == Cause::ReadOnlyOpen});
          else
            office().addDocument(path, 3);
        }
        const char* outputCall = converting ? kind.convertCall : kind.printCall;
        // Converting fails as a write failure with ENOSPC, and the expected cause is the disk-full
        // text. Printing fails as NoPrinter, with the no-printer text.
        if (c.cause == Cause::OutputFails)
          office().failOn(outputCall, converting ? CallStatus::WriteFailed : CallStatus::NoPrinter,
                          ENOSPC);
        if (c.cause == Cause::OfficeEnds) office().failOn(outputCall, CallStatus::OfficeGone);
        writeFile(pdf, kStalePdf);
        if (!converting) printOn("Office Printer");
        const JobSummary summary = run({kind.name});

        const bool ok = c.convertText == nullptr;
        std::string cause =
            converting ? (c.convertText ? c.convertText : "") : (c.printText ? c.printText : "");
        // For example, a.xlsx that does not open expects the cause ending in "Excel格式".
        if (c.cause == Cause::DoesNotOpen)
          cause = std::string("文件不能正常打开，可能不是严格") + kind.kindName + "格式";
        std::string line = path;
        // A presentation that succeeds gets its bare path with no OK suffix; a failed one still
        // gets the failure suffix.
        if (ok && !std::string(kind.name).ends_with(".pptx"))
          line += converting ? "---转PDF----OK" : "---打印----OK";
        if (!ok) line += (converting ? "---转PDF---不成功（" : "---打印---不成功（") + cause + "）";
        EXPECT_EQ(progress.lines, std::vector<std::string>{line});
        EXPECT_EQ(summary.failed, ok ? 0u : 1u);
        if (converting) {
          // A workbook with one sheet counts 1 and a document added with 3 pages counts 3. A
          // failure counts 0, whatever the stale PDF claims.
          const std::int64_t pages = ok ? (workbook ? 1 : 3) : 0;
          EXPECT_EQ(progress.counts, std::vector<std::int64_t>{pages});
          EXPECT_EQ(summary.counts, std::vector<std::int64_t>{pages});
        }
        // A workbook is reported as reached even when it does not open, since DoesNotOpen cases
        // still expect one entry.
        EXPECT_EQ(progress.workbooks.size(), workbook ? 1u : 0u);
        // Whenever no new PDF was written, the old one must stay byte for byte.
        if (!ok || !converting) {
          EXPECT_EQ(readFile(pdf), kStalePdf);
        }
      }
    }
  }
}

// The documents and the choice of "Chosen" are set once. Each case changes only the installed
// printers and the current one, and clears the lines, because progress is not reset.
TEST_F(EngineTest, APrinterThatIsGoneFailsTheDocumentInsteadOfPrintingElsewhere) {
  struct Case {
    const char* what;
    std::vector<std::string> installed;
    std::string current;
    const char* cause;
  };
  const Case cases[] = {
      {"removed since it was chosen", {"Other"}, "Other", "所选打印机不存在"},
      {"no printer at all", {}, "", "没有打印机"},
      {"installed but not the default",
       {"Chosen", "Other"},
       "Other",
       "所选打印机不能设为默认打印机"},
  };
  office().addDocument(doc("a.docx"));
  office().addWorkbook(doc("b.xlsx"), {{"S1"}});
  printOn("Chosen");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress.lines.clear();
    printers.printers = c.installed;
    printers.current = c.current;
    const JobSummary summary = run({"a.docx", "b.xlsx"});
    const std::string failure = std::string("---打印---不成功（") + c.cause + "）";
    EXPECT_EQ(progress.lines,
              (std::vector<std::string>{doc("a.docx") + failure, doc("b.xlsx") + failure}));
    EXPECT_EQ(summary.failed, 2u);
  }
  // Checked after all three cases: no print call was made in any of them, so no case fell back to
  // another printer.
  EXPECT_TRUE(office().callsStartingWith("PrintOut").empty());
  EXPECT_TRUE(office().callsStartingWith("Sheets(1).PrintOut").empty());
}

struct ReplaceCase {
  const char* what;
  OutputMode mode;
  std::vector<std::string> names;  // the documents, below docs/
  std::vector<bool> replaces;      // for each: its PDF would take a document's place
};

// An output that would take the place of a document of the job, whichever path leads to
// it, fails that document before the office is asked; the document stays as it was and the
// job goes on.
TEST_F(EngineTest, AnOutputThatWouldReplaceADocumentFailsItBeforeTheOfficeIsAsked) {
  // letter.pdf beside its source would become itself. x.docs/a.docx would write x.docs/a.pdf,
  // which is another document of the job and also its own output; b.docx is untouched.
  // chosen/linked leads to Proposal.docs, so its letter.pdf is the same file again.
  const ReplaceCase cases[] = {
      {"its own path", OutputMode::BesideSource, {"Proposal.docs/letter.pdf"}, {true}},
      {"the path of another document",
       OutputMode::BesideSource,
       {"x.docs/a.docx", "x.docs/a.pdf", "b.docx"},
       {true, true, false}},
      {"the same file through a linked folder",
       OutputMode::ChosenFolder,
       {"Proposal.docs/letter.pdf", "b.docx"},
       {true, false}},
  };
  fs::create_directories(m_temp / "chosen");
  // Made once for all cases. pdfFolder is set in every case, and the link matters to the
  // ChosenFolder case.
  fs::create_directory_symlink(m_temp / "docs/Proposal.docs", m_temp / "chosen/linked");
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    options = {};
    options.mode = c.mode;
    options.pdfFolder = m_temp / "chosen/linked";
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      // Each document gets distinct content, so afterwards a replaced one can be shown unchanged.
      writeFile(doc(c.names[i]), "the document " + c.names[i]);
      office().addDocument(doc(c.names[i]), 2);
      expected.push_back(doc(c.names[i]) + (c.replaces[i]
                                                ? "---转PDF---不成功（输出文件与原文档相同）"
                                                : "---转PDF----OK"));
    }
    const JobSummary summary = run(c.names);

    EXPECT_EQ(progress.lines, expected);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      if (!c.replaces[i]) continue;
      EXPECT_EQ(readFile(doc(c.names[i])), "the document " + c.names[i]);
      EXPECT_TRUE(office().callsStartingWith("Documents.Open " + doc(c.names[i])).empty());
      // Counts follow document positions, so a document failed this way still holds its place,
      // with 0.
      EXPECT_EQ(progress.counts[i], 0);
    }
    EXPECT_EQ(summary.failed,
              static_cast<std::size_t>(std::count(c.replaces.begin(), c.replaces.end(), true)));
  }
}

struct MergeCase {
  const char* what;
  bool documentOpens;
  platform::MergeStatus tool;
  bool copyFolderExists;
  std::string cause;  // in the merge's line; empty for a merge that succeeded
};

// Each case starts from an earlier merged file, when its folder exists, so every failure can be
// shown to leave it as it was.
TEST_F(EngineTest, AMergeThatFailsSaysWhyAndTheEarlierCopySurvives) {
  const std::string copy = m_temp / "out/merged.pdf";
  const MergeCase cases[] = {
      {"merged and copied", true, platform::MergeStatus::Merged, true, ""},
      {"nothing to merge", false, platform::MergeStatus::Merged, true, "没有可合并的PDF文件"},
      {"the tool fails", true, platform::MergeStatus::ToolFailed, true,
       "合并工具出错：twp: damaged input"},
      {"the copy's folder is gone", true, platform::MergeStatus::Merged, false,
       "PDF文件不能写入：目录不存在"},
  };
  options.mode = OutputMode::Merge;
  options.mergedFile = copy;
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // out is removed each case and comes back only when the earlier copy is written into it. The
    // folder-is-gone case therefore has no folder for the copy.
    fs::remove_all(m_temp / "out");
    fs::create_directories(paginor() + "autosave");
    if (c.copyFolderExists) writeFile(copy, "the merged file of an earlier job");
    fresh();
    if (c.documentOpens) office().addDocument(doc("a.docx"), 2);
    merge.result = {{c.tool, c.tool == platform::MergeStatus::Merged ? "" : "twp: damaged input"},
                    c.tool == platform::MergeStatus::Merged ? 0 : 3};
    // Only on success is the last input copied to the target. In a one-document job that is the
    // 2-page PDF of a.docx, so the copy then has 2 pages.
    merge.onRun = [&](const std::vector<std::string>& inputs, const std::string& target) {
      if (c.tool == platform::MergeStatus::Merged)
        fs::copy_file(inputs.back(), target, fs::copy_options::overwrite_existing);
    };
    // With umask 027, a file created with 0666 ends up 0640. The old mask is restored right after,
    // so later code keeps the process's own mask.
    const mode_t mask = ::umask(027);
    const JobSummary summary = run({"a.docx"});
    ::umask(mask);

    EXPECT_EQ(summary.mergeFailed, !c.cause.empty());
    if (c.cause.empty()) {
      EXPECT_EQ(progress.lines.size(), 1u);
      EXPECT_EQ(test::readPdfPages(copy).size(), 2u);
      EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0640));  // 0666 less the umask
    } else {
      ASSERT_FALSE(progress.lines.empty());
      // The failure is the last line and is named after the copy's path, not a document's.
      EXPECT_EQ(progress.lines.back(), copy + "---合并PDF---不成功（" + c.cause + "）");
      if (c.copyFolderExists) {
        EXPECT_EQ(readFile(copy), "the merged file of an earlier job");
        EXPECT_EQ(std::distance(fs::directory_iterator(m_temp / "out"), fs::directory_iterator()),
                  1);  // nothing half-made beside it
      }
    }
  }
}

// Stopping at position 1 lets a.docx finish with one line, never starts b.docx or c.docx, and
// skips the merge even in Merge mode.
TEST_F(EngineTest, AStopEndsTheWalkBeforeTheDocumentAndSkipsTheMergeAndAnAbandonReportsNothing) {
  for (const char* name : {"a.docx", "b.docx", "c.docx"}) office().addDocument(doc(name));
  options.mode = OutputMode::Merge;
  fs::create_directories(paginor() + "autosave");
  progress.whenDocumentStarts = [](std::size_t position) {
    return position == 1 ? JobProgress::Next::Stop : JobProgress::Next::Go;
  };
  const JobSummary stopped = run({"a.docx", "b.docx", "c.docx"});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(progress.lines.size(), 1u);
  EXPECT_TRUE(merge.calls.empty());
  // Word still quits once after a stop.
  EXPECT_EQ(office().callsStartingWith("Word.Quit").size(), 1u);

  progress.lines.clear();
  // The office is not refreshed, so its calls accumulate and the second Quit comes from this
  // abandoned run.
  progress.whenDocumentStarts = [](std::size_t) { return JobProgress::Next::Abandon; };
  const JobSummary abandoned = run({"a.docx"});
  EXPECT_TRUE(abandoned.abandoned);
  EXPECT_TRUE(progress.lines.empty());
  EXPECT_EQ(office().callsStartingWith("Word.Quit").size(), 2u);  // the offices end all the same
}

}  // namespace
}  // namespace edorix::convert
