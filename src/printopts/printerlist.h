#pragma once

#include <string>
#include <vector>

// The printer choice: the entries of the printer lists and the PDF printer found
// among them.
namespace edorix::printopts {

// The PDF printer's queue: the one the cups-pdf package creates. Preselected at
// start when it is installed; a printer whose name contains it counts as the PDF
// printer for the caption of the merge option.
inline constexpr const char* kPdfPrinter = "PDF";

// The entries of `List5` and `printer1` from the installed printers in the system's
// order: a name that is empty or nothing but blanks is left out, the others are
// kept as they are, blanks included.
std::vector<std::string> printerListEntries(const std::vector<std::string>& installed);

// The entry selected at start: the last entry equal to `pdfPrinter`, exact and
// letter case included; -1 when none is (or `pdfPrinter` is empty).
int preselectedPrinter(const std::vector<std::string>& entries, const std::string& pdfPrinter);

// True when the printer text names the PDF printer for the merge caption: it
// contains `pdfPrinter` (never for an empty `pdfPrinter`).
bool isPdfPrinter(const std::string& printerText, const std::string& pdfPrinter);

}  // namespace edorix::printopts
