#include "convert/outcome.h"

#include <cerrno>

namespace edorix::convert {
namespace {

using platform::office::CallStatus;

struct Texts {
  const char* chinese;
  const char* english;
};

const char* kindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Word:
      return "Word";
    case DocumentKind::PowerPoint:
      return "PowerPoint";
    case DocumentKind::Excel:
      break;
  }
  return "Excel";
}

}  // namespace

std::string causeText(FailureCause cause, DocumentKind kind, bool converting, bool chinese) {
  const auto pick = [chinese](Texts texts) {
    return std::string(chinese ? texts.chinese : texts.english);
  };
  switch (cause) {
    case FailureCause::None:
      return {};
    case FailureCause::NotOpened:
      return chinese ? std::string("文件不能正常打开，可能不是严格") + kindName(kind) + "格式"
                     : std::string("the file cannot be opened, it may not be a proper ") +
                           kindName(kind) + " file";
    case FailureCause::FolderMissing:
      return pick({"PDF文件不能写入：目录不存在", "the PDF cannot be written: no such folder"});
    case FailureCause::FolderNotWritable:
      return pick(
          {"PDF文件不能写入：目录不可写", "the PDF cannot be written: the folder is not writable"});
    case FailureCause::DiskFull:
      return pick({"PDF文件不能写入：磁盘已满", "the PDF cannot be written: the disk is full"});
    case FailureCause::NameTooLong:
      return pick(
          {"PDF文件不能写入：文件名太长", "the PDF cannot be written: the file name is too long"});
    case FailureCause::OutputIsDocument:
      return pick({"输出文件与原文档相同", "the PDF would replace the document itself"});
    case FailureCause::NotWritten:
      return pick({"PDF文件不能写入", "the PDF cannot be written"});
    case FailureCause::OfficeEnded:
      return pick({"办公软件意外退出或停止响应", "the office ended or stopped answering"});
    case FailureCause::TooMuchMemory:
      return pick(
          {"文档过大或过于复杂，超出内存限制", "the document needs more memory than allowed"});
    case FailureCause::NoOffice:
      return pick({"办公软件不能启动", "the office cannot be started"});
    case FailureCause::NoPrinter:
      return pick({"没有打印机", "there is no printer"});
    case FailureCause::PrinterMissing:
      return pick({"所选打印机不存在", "the chosen printer does not exist"});
    case FailureCause::PrinterNotDefault:
      return pick({"所选打印机不能设为默认打印机",
                   "the chosen printer cannot be made the default printer"});
    case FailureCause::NoSheetPrinted:
      return pick({"没有要打印的工作表", "no sheet of the workbook is chosen"});
    case FailureCause::NoPdfToMerge:
      return pick({"没有可合并的PDF文件", "there is no PDF to merge"});
    case FailureCause::MergeToolFailed:
      return pick({"合并工具出错", "the merge tool failed"});
    case FailureCause::Failed:
      break;
  }
  if (converting) return pick({"转换出错", "the conversion failed"});
  return pick({"打印出错", "printing failed"});
}

FailureCause causeOfWriteError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FailureCause::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCause::FolderNotWritable;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailureCause::DiskFull;
    case ENAMETOOLONG:
      return FailureCause::NameTooLong;
    default:
      return FailureCause::NotWritten;
  }
}

FailureCause causeOf(const platform::office::CallResult& call, bool opening) {
  switch (call.status) {
    case CallStatus::Ok:
      return FailureCause::None;
    case CallStatus::Unavailable:
      return FailureCause::NoOffice;
    case CallStatus::OfficeGone:
    case CallStatus::TimedOut:
      return FailureCause::OfficeEnded;
    case CallStatus::OutOfMemory:
      return FailureCause::TooMuchMemory;
    case CallStatus::WriteFailed:
      return causeOfWriteError(call.systemError);
    case CallStatus::NoPrinter:
      return FailureCause::NoPrinter;
    case CallStatus::OpenFailed:
    case CallStatus::InvalidArgument:
    case CallStatus::Failed:
      break;
  }
  return opening ? FailureCause::NotOpened : FailureCause::Failed;
}

std::string resultLine(const std::string& path, DocumentKind kind, bool converting,
                       FailureCause cause, bool chinese) {
  if (cause == FailureCause::None) {
    if (kind == DocumentKind::PowerPoint) return path;
    return path + (converting ? "---转PDF----OK" : "---打印----OK");
  }
  return path + (converting ? "---转PDF---不成功（" : "---打印---不成功（") +
         causeText(cause, kind, converting, chinese) + "）";
}

std::string mergeFailureLine(const std::string& mergedFile, FailureCause cause,
                             const std::string& detail, bool chinese) {
  std::string text = causeText(cause, DocumentKind::Excel, true, chinese);
  if (!detail.empty()) text += (chinese ? "：" : ": ") + detail;
  return mergedFile + "---合并PDF---不成功（" + text + "）";
}

std::string finalMessage(std::size_t documents, std::size_t failed, bool mergeFailed,
                         bool chinese) {
  if (failed == 0 && !mergeFailed)
    return chinese ? "恭喜，全部打印/转换完成" : "the task accomplished";
  const std::string n = std::to_string(failed);
  const std::string all = std::to_string(documents);
  if (chinese) {
    std::string text = "打印/转换结束：";
    if (failed > 0) text += "共" + all + "个文件，其中" + n + "个没有成功";
    if (failed > 0 && mergeFailed) text += "，";
    if (mergeFailed) text += "PDF合并没有成功";
    return text + "。详见结果列表。";
  }
  std::string text = "the task ended: ";
  if (failed > 0)
    text += n + " of " + all + (documents == 1 ? " document" : " documents") + " failed";
  if (failed > 0 && mergeFailed) text += " and ";
  if (mergeFailed) text += "the merge failed";
  return text + "; see the result list.";
}

}  // namespace edorix::convert
