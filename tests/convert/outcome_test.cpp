// The texts that tell the user what became of a document: each cause named in both
// languages, the system's errors mapped to the cause a user can act on, and the final
// message that congratulates only when nothing failed.
#include "convert/outcome.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace edorix::convert {
namespace {

using platform::office::CallResult;
using platform::office::CallStatus;

TEST(Outcome, OfficeFailuresAndSystemErrorsBecomeTheCauseTheUserCanActOn) {
  struct Case {
    CallStatus status;
    int error;
    bool opening;
    FailureCause cause;
  };
  const Case cases[] = {
      {CallStatus::Ok, 0, true, FailureCause::None},
      {CallStatus::OpenFailed, 0, true, FailureCause::NotOpened},
      {CallStatus::Failed, 0, true, FailureCause::NotOpened},
      {CallStatus::Failed, 0, false, FailureCause::Failed},
      {CallStatus::OfficeGone, 0, true, FailureCause::OfficeEnded},
      {CallStatus::TimedOut, 0, false, FailureCause::OfficeEnded},
      {CallStatus::Unavailable, 0, true, FailureCause::NoOffice},
      {CallStatus::NoPrinter, 0, false, FailureCause::NoPrinter},
      {CallStatus::WriteFailed, ENOSPC, false, FailureCause::DiskFull},
      {CallStatus::WriteFailed, EDQUOT, false, FailureCause::DiskFull},
      {CallStatus::WriteFailed, EACCES, false, FailureCause::FolderNotWritable},
      {CallStatus::WriteFailed, EROFS, false, FailureCause::FolderNotWritable},
      {CallStatus::WriteFailed, ENOENT, false, FailureCause::FolderMissing},
      {CallStatus::WriteFailed, ENAMETOOLONG, false, FailureCause::NameTooLong},
      {CallStatus::WriteFailed, 0, false, FailureCause::NotWritten},
  };
  for (const Case& c : cases)
    EXPECT_EQ(causeOf(CallResult::failure(c.status, "", c.error), c.opening), c.cause)
        << static_cast<int>(c.status) << " " << c.error;
}

TEST(Outcome, LinesSayOkOnlyForSuccessAndNameTheCauseInTheUsersLanguage) {
  EXPECT_EQ(resultLine("/d/a.docx", DocumentKind::Word, true, FailureCause::None, false),
            "/d/a.docx---转PDF----OK");
  EXPECT_EQ(resultLine("/d/a.pptx", DocumentKind::PowerPoint, false, FailureCause::None, true),
            "/d/a.pptx");
  EXPECT_EQ(resultLine("/d/a.xls", DocumentKind::Excel, false, FailureCause::NotOpened, true),
            "/d/a.xls---打印---不成功（文件不能正常打开，可能不是严格Excel格式）");
  EXPECT_EQ(resultLine("/d/a.pptx", DocumentKind::PowerPoint, true, FailureCause::NotOpened, false),
            "/d/a.pptx---转PDF---不成功（the file cannot be opened, it may not be a proper "
            "PowerPoint file）");
  EXPECT_EQ(
      resultLine("/d/a.docx", DocumentKind::Word, true, FailureCause::FolderNotWritable, false),
      "/d/a.docx---转PDF---不成功（the PDF cannot be written: the folder is not writable）");
  EXPECT_EQ(mergeFailureLine("/o/m.pdf", FailureCause::MergeToolFailed, "twp: bad", false),
            "/o/m.pdf---合并PDF---不成功（the merge tool failed: twp: bad）");
}

TEST(Outcome, TheFinalMessageCongratulatesOnlyWhenNothingFailed) {
  EXPECT_EQ(finalMessage(3, 0, false, true), "恭喜，全部打印/转换完成");
  EXPECT_EQ(finalMessage(3, 0, false, false), "the task accomplished");
  EXPECT_EQ(finalMessage(3, 1, false, true),
            "打印/转换结束：共3个文件，其中1个没有成功。详见结果列表。");
  EXPECT_EQ(finalMessage(3, 0, true, true), "打印/转换结束：PDF合并没有成功。详见结果列表。");
  EXPECT_EQ(finalMessage(1, 1, true, false),
            "the task ended: 1 of 1 document failed and the merge failed; see the result list.");
}

}  // namespace
}  // namespace edorix::convert
