// "excel.application" on LibreOffice Calc.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XPrintAreas.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <optional>
#include <vector>

#include "platform/log.h"
#include "platform/office/libreoffice/sheet_kinds.h"
#include "platform/office/libreoffice/uno_backends.h"
#include "platform/office/libreoffice/uno_session.h"
#include "platform/office/paper.h"

namespace edorix::platform::office {
namespace {

using css::uno::Any;
using css::uno::UNO_QUERY_THROW;
using Sheet = Reference<css::sheet::XSpreadsheet>;
using SessionPtr = std::shared_ptr<OfficeSession>;
using DocumentPtr = std::shared_ptr<LoadedDocument>;

Reference<css::sheet::XSpreadsheetView> view(const LoadedDocument& document) {
  const Reference<css::frame::XModel> model(document.component, UNO_QUERY_THROW);
  return Reference<css::sheet::XSpreadsheetView>(model->getCurrentController(), UNO_QUERY_THROW);
}

Reference<css::container::XIndexAccess> sheetList(const LoadedDocument& document) {
  const Reference<css::sheet::XSpreadsheetDocument> workbook(document.component, UNO_QUERY_THROW);
  return Reference<css::container::XIndexAccess>(workbook->getSheets(), UNO_QUERY_THROW);
}

// Runs a small call `body` on an open document; fails at once when the document or its
// office is gone.
template <typename Body>
CallResult runOn(OfficeSession& session, const LoadedDocument& document, std::string_view member,
                 Body&& body) {
  return session.run(document, member, CallKind::Small, CallStatus::Failed, [&] {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return CallResult::success();
    } else {
      return body();
    }
  });
}

// Page setup lives in the sheet's page style. Calc gives every sheet of an Excel file
// a page style of its own; sheets that share one share their page setup.
class UnoPageSetup : public ExcelPageSetup {
 public:
  UnoPageSetup(SessionPtr session, DocumentPtr document, Sheet sheet)
      : m_session(std::move(session)), m_document(std::move(document)), m_sheet(std::move(sheet)) {}

  CallResult setOrientation(int orientation) override {
    if (orientation != 1 && orientation != 2) return invalid("Orientation", orientation);
    return change("PageSetup.Orientation", [&](const Reference<css::beans::XPropertySet>& style) {
      const bool landscape = orientation == 2;
      style->setPropertyValue("IsLandscape", Any(landscape));
      applySize(style, currentSize(style), landscape);
    });
  }

  CallResult setZoom(bool zoom) override {
    if (zoom) return invalid("Zoom", 1);
    return change("PageSetup.Zoom", [&](const Reference<css::beans::XPropertySet>& style) {
      // Without a zoom the page is scaled by the fit values, 1 × 1 unless set before.
      sal_Int16 wide = 0;
      sal_Int16 tall = 0;
      style->getPropertyValue("ScaleToPagesX") >>= wide;
      style->getPropertyValue("ScaleToPagesY") >>= tall;
      if (wide == 0 && tall == 0) {
        style->setPropertyValue("ScaleToPagesX", Any(sal_Int16(1)));
        style->setPropertyValue("ScaleToPagesY", Any(sal_Int16(1)));
      }
    });
  }

  CallResult setFitToPagesWide(int pages) override { return fit("ScaleToPagesX", pages); }
  CallResult setFitToPagesTall(int pages) override { return fit("ScaleToPagesY", pages); }

  CallResult setPaperSize(int paperCode) override {
    const auto size = paperSizeForCode(paperCode);
    if (!size) return invalid("papersize", paperCode);
    return change("PageSetup.papersize", [&](const Reference<css::beans::XPropertySet>& style) {
      bool landscape = false;
      style->getPropertyValue("IsLandscape") >>= landscape;
      applySize(style, *size, landscape);
    });
  }

 private:
  static CallResult invalid(const char* member, int value) {
    return CallResult::failure(
        CallStatus::InvalidArgument,
        std::string("PageSetup.") + member + ": value " + std::to_string(value) + " is not taken");
  }

  static PaperSize currentSize(const Reference<css::beans::XPropertySet>& style) {
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    style->getPropertyValue("Width") >>= width;
    style->getPropertyValue("Height") >>= height;
    return {std::min(width, height), std::max(width, height)};
  }

  // The office does not swap the sides with the orientation: the sides follow it here.
  static void applySize(const Reference<css::beans::XPropertySet>& style, PaperSize size,
                        bool landscape) {
    const int shorter = std::min(size.width, size.height);
    const int longer = std::max(size.width, size.height);
    style->setPropertyValue("Width", Any(sal_Int32(landscape ? longer : shorter)));
    style->setPropertyValue("Height", Any(sal_Int32(landscape ? shorter : longer)));
  }

  CallResult fit(const char* property, int pages) {
    if (pages < 0 || pages > 1000) return invalid(property, pages);
    return change("PageSetup.FitToPages", [&](const Reference<css::beans::XPropertySet>& style) {
      style->setPropertyValue(rtl::OUString::createFromAscii(property), Any(sal_Int16(pages)));
    });
  }

  template <typename Body>
  CallResult change(std::string_view member, Body&& body) {
    return runOn(*m_session, *m_document, member, [&] {
      const Reference<css::beans::XPropertySet> sheet(m_sheet, UNO_QUERY_THROW);
      rtl::OUString styleName;
      sheet->getPropertyValue("PageStyle") >>= styleName;
      const Reference<css::style::XStyleFamiliesSupplier> families(m_document->component,
                                                                   UNO_QUERY_THROW);
      const Reference<css::container::XNameAccess> pageStyles(
          families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
      const Reference<css::beans::XPropertySet> style(pageStyles->getByName(styleName),
                                                      UNO_QUERY_THROW);
      body(style);
    });
  }

  SessionPtr m_session;
  DocumentPtr m_document;
  Sheet m_sheet;
};

class UnoSheet : public ExcelSheet {
 public:
  UnoSheet(SessionPtr session, DocumentPtr document, Sheet sheet)
      : m_session(std::move(session)), m_document(std::move(document)), m_sheet(std::move(sheet)) {}

  Result<std::string> name() override {
    Result<std::string> out;
    out.call = runOn(*m_session, *m_document, "Name", [&] {
      out.value = toUtf8(Reference<css::container::XNamed>(m_sheet, UNO_QUERY_THROW)->getName());
    });
    return out;
  }

  CallResult activate() override {
    return runOn(*m_session, *m_document, "Activate",
                 [&] { view(*m_document)->setActiveSheet(m_sheet); });
  }

  CallResult setVisible(bool visible) override {
    bool hidden = false;
    CallResult result = runOn(*m_session, *m_document, "Visible", [&] {
      const Reference<css::beans::XPropertySet> sheet(m_sheet, UNO_QUERY_THROW);
      sheet->setPropertyValue("IsVisible", Any(visible));
      bool now = visible;
      sheet->getPropertyValue("IsVisible") >>= now;
      hidden = now != visible;
    });
    if (result.ok() && hidden) {
      // As in Excel, the last visible sheet of a workbook cannot be hidden.
      return CallResult::failure(CallStatus::Failed, "Visible: the sheet keeps its visibility");
    }
    return result;
  }

  CallResult printOut() override {
    if (CallResult state = m_session->usable(*m_document, "PrintOut"); !state.ok()) return state;
    // The office prints the active sheet: this sheet becomes active for the print, and
    // the sheet that was active before comes back afterwards.
    Sheet previous;
    CallResult result = runOn(*m_session, *m_document, "PrintOut", [&] {
      const auto sheetView = view(*m_document);
      previous = sheetView->getActiveSheet();
      sheetView->setActiveSheet(m_sheet);
    });
    if (!result.ok()) return result;
    result = m_session->print(*m_document, {}, "PrintOut");
    // The printing's own outcome is what the caller hears of.
    if (previous.is()) {
      skipFailure(LogCategory::Office, "activating the sheet active before printing",
                  runOn(*m_session, *m_document, "PrintOut",
                        [&] { view(*m_document)->setActiveSheet(previous); }));
    }
    return result;
  }

  std::unique_ptr<ExcelPageSetup> pageSetup() override {
    return std::make_unique<UnoPageSetup>(m_session, m_document, m_sheet);
  }

 private:
  SessionPtr m_session;
  DocumentPtr m_document;
  Sheet m_sheet;
};

// `Sheets` holds every sheet of the workbook, `Worksheets` only its worksheets, each in
// workbook order. The office's sheets are the file's sheets one for one, so the file's
// own list of sheet kinds tells which of them are worksheets; where there is no such
// list (a file whose sheet list cannot be read, or one whose count differs from the
// office's) every sheet counts as a worksheet, as the office shows them.
class UnoSheets : public ExcelSheets {
 public:
  // `kinds`: the file's sheet kinds, for Worksheets; nullopt for Sheets, and for
  // Worksheets where the kinds are not known.
  UnoSheets(SessionPtr session, DocumentPtr document, std::optional<std::vector<SheetKind>> kinds)
      : m_session(std::move(session)), m_document(std::move(document)), m_kinds(std::move(kinds)) {}

  Result<int> count() override {
    Result<int> out;
    out.call = runOn(*m_session, *m_document, "Count", [&] {
      out.value = static_cast<int>(members(*sheetList(*m_document)).size());
    });
    return out;
  }

  Result<std::unique_ptr<ExcelSheet>> item(int position) override {
    Result<std::unique_ptr<ExcelSheet>> out;
    Sheet sheet;
    out.call = runOn(*m_session, *m_document, "Item", [&] {
      const auto sheets = sheetList(*m_document);
      const auto indexes = members(*sheets);
      if (position < 1 || position > static_cast<int>(indexes.size())) {
        return CallResult::failure(CallStatus::InvalidArgument,
                                   "Item: no sheet at position " + std::to_string(position));
      }
      sheets->getByIndex(indexes[position - 1]) >>= sheet;
      return CallResult::success();
    });
    if (out.ok()) out.value = std::make_unique<UnoSheet>(m_session, m_document, sheet);
    return out;
  }

 private:
  // The office's indexes of the sheets of this collection, in order.
  std::vector<sal_Int32> members(css::container::XIndexAccess& sheets) const {
    const sal_Int32 count = sheets.getCount();
    std::vector<sal_Int32> indexes;
    const bool paired = m_kinds && static_cast<sal_Int32>(m_kinds->size()) == count;
    for (sal_Int32 i = 0; i < count; ++i) {
      if (!paired || (*m_kinds)[i] == SheetKind::Worksheet) indexes.push_back(i);
    }
    return indexes;
  }

  SessionPtr m_session;
  DocumentPtr m_document;
  std::optional<std::vector<SheetKind>> m_kinds;
};

class UnoWorkbook : public ExcelWorkbook {
 public:
  UnoWorkbook(SessionPtr session, DocumentPtr document)
      : m_session(std::move(session)),
        m_document(std::move(document)),
        m_sheets(m_session, m_document, std::nullopt),
        m_worksheets(m_session, m_document, workbookSheetKinds(m_document->readPath)) {}

  Result<bool> readOnly() override {
    Result<bool> out;
    out.call = m_session->usable(*m_document, "ReadOnly");
    if (out.ok()) out.value = m_document->readOnly;  // as it was opened
    return out;
  }

  ExcelSheets& sheets() override { return m_sheets; }
  ExcelSheets& worksheets() override { return m_worksheets; }

  Result<std::unique_ptr<ExcelSheet>> activeSheet() override {
    Result<std::unique_ptr<ExcelSheet>> out;
    Sheet sheet;
    out.call = runOn(*m_session, *m_document, "ActiveSheet",
                     [&] { sheet = view(*m_document)->getActiveSheet(); });
    if (out.ok()) out.value = std::make_unique<UnoSheet>(m_session, m_document, sheet);
    return out;
  }

  CallResult exportAsFixedFormat(const ExportAsFixedFormatArgs& args) override {
    if (args.type != 0 || args.openAfterPublish) {
      return CallResult::failure(CallStatus::InvalidArgument,
                                 "ExportAsFixedFormat: only Type 0 without OpenAfterPublish");
    }
    if (args.ignorePrintAreas) {
      CallResult result = runOn(*m_session, *m_document, "ExportAsFixedFormat", [&] {
        const auto sheets = sheetList(*m_document);
        for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
          // Without its print areas a sheet prints nothing until it is told to print
          // its whole used area.
          const Reference<css::sheet::XPrintAreas> areas(sheets->getByIndex(i), UNO_QUERY_THROW);
          areas->setPrintAreas({});
          const Reference<css::beans::XPropertySet> sheet(areas, UNO_QUERY_THROW);
          sheet->setPropertyValue("AutomaticPrintArea", Any(true));
        }
        return CallResult::success();
      });
      if (!result.ok()) return result;
    }
    // Quality and IncludeDocProperties have no counterpart: the office exports at its
    // standard quality and always writes the document properties.
    return m_session->exportPdf(*m_document, args.fileName, "ExportAsFixedFormat");
  }

  CallResult close(bool saveChanges) override {
    if (saveChanges) {
      return CallResult::failure(CallStatus::InvalidArgument, "Close: workbooks are never saved");
    }
    return m_session->close(*m_document, "Close");
  }

 private:
  SessionPtr m_session;
  DocumentPtr m_document;
  UnoSheets m_sheets;
  UnoSheets m_worksheets;
};

class UnoWorkbooks : public ExcelWorkbooks {
 public:
  explicit UnoWorkbooks(SessionPtr session) : m_session(std::move(session)) {}

  Result<std::unique_ptr<ExcelWorkbook>> open(const std::string& path,
                                              const WorkbookOpenArgs& args) override {
    Result<std::unique_ptr<ExcelWorkbook>> out;
    // CorruptLoad other than a normal load has no counterpart; links are never updated.
    if (args.corruptLoad && *args.corruptLoad != 0) {
      out.call =
          CallResult::failure(CallStatus::InvalidArgument, "Open: only CorruptLoad 0 is taken");
      return out;
    }
    return openDocument<ExcelWorkbook, UnoWorkbook>(m_session, path,
                                                    "com.sun.star.sheet.SpreadsheetDocument");
  }

 private:
  SessionPtr m_session;
};

class UnoExcelApplication : public ExcelApplication {
 public:
  explicit UnoExcelApplication(SessionPtr session)
      : m_session(std::move(session)), m_workbooks(m_session) {}

  CallResult setVisible(bool visible) override { return m_session->setVisible(visible); }
  ExcelWorkbooks& workbooks() override { return m_workbooks; }
  CallResult quit() override { return m_session->quit(); }

 private:
  SessionPtr m_session;
  UnoWorkbooks m_workbooks;
};

}  // namespace

std::unique_ptr<ExcelApplication> makeUnoExcel(std::shared_ptr<OfficeSession> session) {
  return std::make_unique<UnoExcelApplication>(std::move(session));
}

}  // namespace edorix::platform::office
