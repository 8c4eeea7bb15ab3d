#include "support/pdf_fixture.h"

#include <spawn.h>
#include <sys/wait.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <cstdio>
#include <random>
#include <sstream>

#include "support/child_process.h"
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

void writeBulkyPdf(const std::string& path, std::size_t bytes) {
  std::string noise(bytes, '\0');
  std::minstd_rand random(1);
  for (char& c : noise) c = static_cast<char>(random());
  QPDF pdf;
  pdf.emptyPDF();
  auto page =
      pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
  page.replaceKey("/Contents", pdf.newStream(noise));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf, path.c_str());
  writer.setCompressStreams(false);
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

GreyImage renderPdfPage(const std::string& path, int page, int dpi) {
  TempDir dir;
  const std::string number = std::to_string(page);
  const ProgramRun run = runProgram({"pdftoppm", "-q", "-gray", "-aa", "no", "-aaVector", "no",
                                     "-r", std::to_string(dpi), "-f", number, "-l", number,
                                     "-singlefile", path, dir / "page"});
  // A binary PGM: "P5", width, height and the largest value, then one byte a pixel.
  std::istringstream pgm(readFile(dir / "page.pgm"));
  std::string magic;
  GreyImage image;
  int largest = 0;
  pgm >> magic >> image.width >> image.height >> largest;
  pgm.get();
  if (run.status != 0 || magic != "P5" || largest != 255 || image.width <= 0 || image.height <= 0) {
    return {};
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!pgm.read(reinterpret_cast<char*>(image.pixels.data()),
                static_cast<std::streamsize>(image.pixels.size()))) {
    return {};
  }
  return image;
}

}  // namespace edorix::test
