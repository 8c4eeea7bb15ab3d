// Failures the conversion passes over leave a line in the log, and the document's
// outcome stays what it was; with no sink, or with the program's Qt categories left as
// they start, nothing is printed.
#include <gtest/gtest.h>
#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "convert/documentoutput.h"
#include "convert/pagecount.h"
#include "platform/log.h"
#include "platform/ui/logcategories.h"
#include "support/fake_office.h"
#include "support/temp_dir.h"

namespace edorix::convert {
namespace {

using edorix::test::FakeOffice;
using edorix::test::TempDir;
using platform::LogCategory;
using platform::LogLevel;

struct Line {
  LogCategory category;
  LogLevel level;
  std::string text;
};

// Records the lines logged while it lives, then puts the sink before it back.
class RecordedLog {
 public:
  RecordedLog()
      : m_previous(platform::setLogSink(
            [this](LogCategory category, LogLevel level, std::string_view text) {
              lines.push_back({category, level, std::string(text)});
            })) {}
  ~RecordedLog() { platform::setLogSink(m_previous); }
  RecordedLog(const RecordedLog&) = delete;
  RecordedLog& operator=(const RecordedLog&) = delete;

  std::vector<Line> lines;

 private:
  platform::LogSink m_previous;
};

// Converts a two-sheet workbook with every page-setup switch on, the calls starting
// with `failOn` failing.
FailureCause convertWorkbook(const std::string& pdf, const std::string& failOn) {
  FakeOffice fake;
  fake.addWorkbook("/d/book.xlsx", {{"One", "Two"}});
  if (!failOn.empty()) fake.failOn(failOn);
  OutputOptions options;
  options.sheetMode = printopts::SheetMode::All;
  options.fitOnePageWide = true;
  options.paperCode = 9;
  options.orientationCode = 2;
  auto excel = fake.createExcel("excel.application");
  return outputWorkbook(*excel.value, "/d/book.xlsx", pdf, options, {});
}

struct SkipCase {
  std::string failOn;  // the fake office's calls that fail
  std::string what;    // the step the log line names
};

TEST(SkippedFailureLog, EverySkippedCallLeavesAJobLineAndTheExportStillCounts) {
  const SkipCase cases[] = {
      {"ActiveSheet.PageSetup.Zoom",
       "page setup: zoom failed, skipped: fake: "
       "ActiveSheet.PageSetup.Zoom=false"},
      {"ActiveSheet.PageSetup.papersize",
       "page setup: paper size failed, skipped: fake: "
       "ActiveSheet.PageSetup.papersize=9"},
      {"Worksheets(2).PageSetup.Orientation", "page setup: orientation failed, skipped"},
      {"Worksheets(1).Activate",
       "activating a sheet failed, skipped: fake: "
       "Worksheets(1).Activate"},
      {"Close", "closing a workbook failed, skipped: fake: Close false"},
  };
  for (const SkipCase& c : cases) {
    const TempDir temp;
    const std::string pdf = temp / "book.pdf";
    RecordedLog log;
    EXPECT_EQ(convertWorkbook(pdf, c.failOn), FailureCause::None) << c.failOn;
    EXPECT_EQ(GetPages(pdf), 2) << c.failOn;
    const auto named = [&](const Line& line) {
      return line.category == LogCategory::Job && line.level == LogLevel::Info &&
             line.text.rfind(c.what, 0) == 0;
    };
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), named)) << c.failOn;
  }
}

TEST(SkippedFailureLog, ACallThatSucceedsLeavesNoLine) {
  const TempDir temp;
  RecordedLog log;
  EXPECT_EQ(convertWorkbook(temp / "book.pdf", ""), FailureCause::None);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

TEST(SkippedFailureLog, NothingIsPrintedWithoutASinkNorByTheQuietCategories) {
  if (std::getenv("QT_LOGGING_RULES"))
    GTEST_SKIP() << "QT_LOGGING_RULES is set: the categories do not start as the program's do";
  const TempDir temp;
  const platform::LogSink before = platform::setLogSink({});
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(convertWorkbook(temp / "none.pdf", "ActiveSheet.PageSetup.Zoom"), FailureCause::None);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The program's categories: silent as they start, the lines shown once switched on.
  static std::vector<std::pair<std::string, QString>> shown;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        shown.emplace_back(context.category ? context.category : "", text);
      });
  platform::ui::installLogCategories();
  EXPECT_EQ(convertWorkbook(temp / "quiet.pdf", "ActiveSheet.PageSetup.Zoom"), FailureCause::None);
  EXPECT_TRUE(shown.empty()) << shown.front().second.toStdString();
  QLoggingCategory::setFilterRules(QStringLiteral("edorix.*=true"));
  EXPECT_EQ(convertWorkbook(temp / "shown.pdf", "ActiveSheet.PageSetup.Zoom"), FailureCause::None);
  QLoggingCategory::setFilterRules({});
  qInstallMessageHandler(previous);
  platform::setLogSink(before);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().first, "edorix.job");
  EXPECT_TRUE(shown.front().second.startsWith(QStringLiteral("page setup: zoom failed, skipped")))
      << shown.front().second.toStdString();
}

}  // namespace
}  // namespace edorix::convert
