// libFuzzer target: raw bytes read as a PDF the way twp reads an input. QPDF reads the
// file, the depth of its page tree is checked, and only a tree within the bound has its
// pages listed and copied into a new document (where QPDF walks the tree again).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdint>
#include <cstdlib>
#include <exception>

#include "twp/page_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using edorix::twp::kMaxPageTreeDepth;
  try {
    QPDF source;
    source.setSuppressWarnings(true);
    source.processMemoryFile("input.pdf", reinterpret_cast<const char*>(data), size);
    const int depth = edorix::twp::pageTreeDepth(source, kMaxPageTreeDepth);
    if (depth < 0 || depth > kMaxPageTreeDepth + 1) abort();
    if (depth > kMaxPageTreeDepth) return 0;
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    for (const auto& page : QPDFPageDocumentHelper(source).getAllPages()) {
      pages.addPage(page, false);
    }
  } catch (const std::exception&) {
    // A file QPDF refuses, as twp refuses it.
  }
  return 0;
}
