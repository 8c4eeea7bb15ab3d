#include "support/pdf_fixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>

#include "support/temp_dir.h"

extern char** environ;

namespace edorix::test {

void writePdf(const std::string& path, const std::vector<PdfPage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  auto font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  int number = 0;
  for (const auto& size : pages) {
    const std::string text = "BT /F1 12 Tf 10 10 Td (page " + std::to_string(++number) + ") Tj ET";
    auto contents = pdf.newStream(text);
    auto resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    resources.getKey("/Font").replaceKey("/F1", font);
    auto page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(size.width) +
                                " " + std::to_string(size.height) + "] >>"));
    page.replaceKey("/Contents", contents);
    page.replaceKey("/Resources", resources);
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

std::vector<PdfPage> readPdfPages(const std::string& path) {
  std::vector<PdfPage> pages;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);  // a file still being written does not count
    pdf.processFile(path.c_str());
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      const auto box = page.getMediaBox().getArrayAsRectangle();
      pages.push_back({box.urx - box.llx, box.ury - box.lly});
    }
  } catch (const std::exception&) {
    pages.clear();
  }
  return pages;
}

bool pdfHasOutline(const std::string& path) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str());
    auto outlines = pdf.getRoot().getKey("/Outlines");
    return outlines.isDictionary() && outlines.getKey("/First").isDictionary();
  } catch (const std::exception&) {
    return false;
  }
}

std::string pdfText(const std::string& path) {
  TempDir dir;
  const std::string out = dir / "text.txt";
  const std::array<const char*, 5> argv{"pdftotext", "-q", path.c_str(), out.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, const_cast<char* const*>(argv.data()),
                   environ) != 0) {
    return {};
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return readFile(out);
}

}  // namespace edorix::test
