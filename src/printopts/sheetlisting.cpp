#include "printopts/sheetlisting.h"

#include "platform/log.h"
#include "platform/office/automation.h"

namespace edorix::printopts {
namespace {

namespace office = platform::office;

// The names of items 1 to Count of `sheets`; an item or a name that cannot be read
// is skipped.
std::vector<std::string> namesOf(office::ExcelSheets& sheets) {
  std::vector<std::string> names;
  const office::Result<int> count = sheets.count();
  if (!count.ok()) return names;
  for (int position = 1; position <= count.value; ++position) {
    const auto sheet = sheets.item(position);
    if (!sheet.ok()) continue;
    office::Result<std::string> name = sheet.value->name();
    if (name.ok()) names.push_back(std::move(name.value));
  }
  return names;
}

}  // namespace

std::vector<std::string> listSheetNames(office::AutomationFactory& automation,
                                        const std::string& path) {
  std::vector<std::string> names;
  const auto excel = automation.createExcel("excel.application");
  if (!excel.ok()) return names;
  office::WorkbookOpenArgs args;
  args.updateLinks = false;
  const auto workbook = excel.value->workbooks().open(path, args);
  platform::skipFailure(platform::LogCategory::Office, "hiding the office listing sheets",
                        excel.value->setVisible(false));
  if (workbook.ok()) {
    names = namesOf(workbook.value->sheets());
    platform::skipFailure(platform::LogCategory::Office, "closing the workbook listed",
                          workbook.value->close(false));
  }
  // The names read are the answer whether or not the office quits.
  platform::skipFailure(platform::LogCategory::Office, "quitting the office listing sheets",
                        excel.value->quit());
  return names;
}

std::vector<std::string> listWorksheetNames(office::AutomationFactory& automation,
                                            const std::string& path) {
  std::vector<std::string> names;
  const auto excel = automation.createExcel("excel.application");
  if (!excel.ok()) return names;
  const auto workbook = excel.value->workbooks().open(path);
  platform::skipFailure(platform::LogCategory::Office, "hiding the office listing sheets",
                        excel.value->setVisible(false));
  if (workbook.ok()) names = namesOf(workbook.value->worksheets());
  // The names read are the answer whether or not the office quits.
  platform::skipFailure(platform::LogCategory::Office, "quitting the office listing sheets",
                        excel.value->quit());
  return names;
}

}  // namespace edorix::printopts
