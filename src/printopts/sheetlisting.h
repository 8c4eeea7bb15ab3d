#pragma once

#include <string>
#include <vector>

namespace edorix::platform::office {
class AutomationFactory;
}

// The two ways the worksheet panel reads the names of a workbook's sheets through
// Excel automation. Every step that fails is skipped and the next one runs, so a
// workbook that cannot be opened, or no office at all, gives no names.
namespace edorix::printopts {

// The sheet listing: every sheet of the workbook at `path` (`Sheets`, chart sheets
// included), sheet 1 first. One Excel is created, the workbook opened without
// updating links, the application hidden, the names read, the workbook closed
// without saving and the application quit.
std::vector<std::string> listSheetNames(platform::office::AutomationFactory& automation,
                                        const std::string& path);

// The worksheet relisting: the worksheets only (`Worksheets`), in workbook order.
// The workbook is opened with no further argument and the application quit,
// which closes it without saving.
std::vector<std::string> listWorksheetNames(platform::office::AutomationFactory& automation,
                                            const std::string& path);

}  // namespace edorix::printopts
