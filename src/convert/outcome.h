#pragma once

#include <cstddef>
#include <string>

#include "platform/office/result.h"

// What became of a document in the conversion job, and the texts that tell the user:
// the result line of each output, the line of a merge that failed, and the final
// message. A line says OK only for an output that this job really wrote (a PDF renamed
// into place) or a print job the chosen printer accepted; every failure names its cause.
namespace edorix::convert {

// Why an output failed; None when it succeeded.
enum class FailureCause {
  None,
  NotOpened,          // damaged, encrypted, empty, or not a document of its kind
  FolderMissing,      // the output's folder does not exist
  FolderNotWritable,  // the output's folder may not be written (permissions, read-only mount)
  DiskFull,           // no space left (or the quota is used up)
  NameTooLong,        // the file system refuses the output's name
  OutputIsDocument,   // the output's path is a document of the job: the PDF would replace it
  NotWritten,         // the PDF could not be written, for a reason the system did not give
  OfficeEnded,        // the office ended or stopped answering in the middle of the work
  TooMuchMemory,      // the document took the office to its memory limit
  NoOffice,           // no office could be started
  NoPrinter,          // there is no printer at all
  PrinterMissing,     // the chosen printer is not installed (any more)
  PrinterNotDefault,  // the chosen printer could not be made the one the office prints on
  NoSheetPrinted,     // no sheet of the workbook was chosen, so nothing was printed
  NoPdfToMerge,       // a merge found no PDF to merge
  MergeToolFailed,    // the merge tool is missing or ended with an error
  Failed,             // any other failure the office reported
};

// The cause of a failed office call; None for a call that succeeded. `opening` tells
// that the call opened the document, whose every failure but the office's own end means
// the document does not open.
FailureCause causeOf(const platform::office::CallResult& call, bool opening);

// The cause of a write that failed with the system's error number `error` (0: unknown).
FailureCause causeOfWriteError(int error);

// The kinds of document, each with result lines of its own.
enum class DocumentKind { Word, PowerPoint, Excel };

// The cause as the result line shows it between "（" and "）", in Chinese or English;
// "" for None.
std::string causeText(FailureCause cause, DocumentKind kind, bool converting, bool chinese);

// The result line of one output of the document at `path`. Success: the path and
// "---转PDF----OK" (converting) or "---打印----OK" (printing); a presentation's is the path
// alone. Failure: the path, "---转PDF---不成功" or "---打印---不成功", and the cause in
// "（）", in Chinese or English; a workbook that does not open keeps the text
// "（文件不能正常打开，可能不是严格Excel格式）" in Chinese.
std::string resultLine(const std::string& path, DocumentKind kind, bool converting,
                       FailureCause cause, bool chinese);

// The line of a merge that failed: the merged file's path, "---合并PDF---不成功" and the
// cause, as resultLine gives it; `detail` (the tool's message) follows a tool's failure.
std::string mergeFailureLine(const std::string& mergedFile, FailureCause cause,
                             const std::string& detail, bool chinese);

// The message at the end of a job that was not stopped: the congratulation
// "恭喜，全部打印/转换完成" ("the task accomplished") only when `failed` is 0 and the
// merge did not fail; otherwise how many of `documents` failed and whether the merge did.
std::string finalMessage(std::size_t documents, std::size_t failed, bool mergeFailed, bool chinese);

}  // namespace edorix::convert
