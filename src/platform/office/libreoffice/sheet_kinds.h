#pragma once

#include <optional>
#include <string>
#include <vector>

// The kinds of the sheets of a workbook file, read from the file itself.
//
// The office imports every sheet of an Excel file as an ordinary spreadsheet, in the
// file's order and one for one: a chart sheet becomes a spreadsheet holding one chart
// object, a macro sheet an empty one, a dialog sheet one with form controls, and
// nothing the office offers tells them from worksheets (an empty worksheet and a macro
// sheet look alike). So the kinds come from the file's own sheet list, and a caller
// pairs them with the office's sheets by position once their counts agree.
namespace edorix::platform::office {

enum class SheetKind {
  Worksheet,
  Chart,   // a chart sheet
  Macro,   // an Excel 4.0 macro sheet (international ones included)
  Dialog,  // an Excel 5.0 dialog sheet
  Module,  // a Visual Basic module sheet of an Excel 5.0/95 file
};

// The kinds of the sheets of the workbook at `path`, in workbook order: from the sheet
// list and its relationships in an Office Open XML package (.xlsx, .xlsm, .xltx ...),
// from the sheet records of a BIFF5 or BIFF8 workbook (.xls, unencrypted). nullopt for
// any other file (.xlsb, .ods, .csv, an older .xls, an encrypted one) and for a file
// whose sheet list cannot be read.
std::optional<std::vector<SheetKind>> workbookSheetKinds(const std::string& path);

}  // namespace edorix::platform::office
