#pragma once

#include <cstddef>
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
// Writes a one-page PDF whose page content is `bytes` bytes of noise, stored uncompressed: a
// writer that compresses streams, as twp does, spends a while on it (about a second for
// 30 MB), while reading it is quick.
void writeBulkyPdf(const std::string& path, std::size_t bytes);
// The pages of the PDF at `path`; empty when it cannot be read or is damaged.
std::vector<PdfPage> readPdfPages(const std::string& path);
// True when the PDF at `path` has an outline (bookmarks) with at least one entry.
bool pdfHasOutline(const std::string& path);
// The text of the PDF at `path` (pdftotext); empty when it cannot be read.
std::string pdfText(const std::string& path);

// A page drawn in shades of grey, row by row from the top left; 0 is black, 255 white.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;

  unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Page `page` (from 1) of the PDF at `path` drawn by pdftoppm at `dpi`, without smoothing,
// so that a thin line comes out as whole black pixels; empty when it cannot be drawn.
GreyImage renderPdfPage(const std::string& path, int page, int dpi);

}  // namespace edorix::test
