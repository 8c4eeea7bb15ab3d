#pragma once

#include <string>
#include <vector>

// Real PDFs for the tests of the merge tool and the office layer (built and read with QPDF).
namespace edorix::test {

// Page size in points.
struct PdfPage {
  double width = 0;
  double height = 0;
};

// Writes a PDF whose pages have the given sizes (each page shows its number).
void writePdf(const std::string& path, const std::vector<PdfPage>& pages);
// The pages of the PDF at `path`; empty when it cannot be read or is damaged.
std::vector<PdfPage> readPdfPages(const std::string& path);
// True when the PDF at `path` has an outline (bookmarks) with at least one entry.
bool pdfHasOutline(const std::string& path);
// The text of the PDF at `path` (pdftotext); empty when it cannot be read.
std::string pdfText(const std::string& path);

}  // namespace edorix::test
