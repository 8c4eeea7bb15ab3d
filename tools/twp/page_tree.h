#pragma once

class QPDF;

// The page tree of an input, looked at before QPDF walks it.
namespace edorix::twp {

// The most levels of page tree nodes an input may have. QPDF walks a page tree by
// recursion, one call a level, when it lists the pages and again when a page is copied
// into the merged document; on the usual 8 MB stack, libqpdf 11.3 overflows it from about
// 19,400 levels when copying a page and from about 21,800 when listing the pages, some 430
// bytes a level. Real PDFs are a few levels deep (a balanced tree of ten kids a node holds
// a million pages in six levels); a thousand leaves room for odd producers, yet takes QPDF
// under half a megabyte of stack, well within a smaller stack limit or a libqpdf that
// needs more a call.
constexpr int kMaxPageTreeDepth = 1000;

// How many levels of page tree nodes lead from the top of the page tree of `pdf` down to
// its deepest node (1 for a tree whose root holds only pages, 0 for a document with no
// page tree), worked out without recursion; `limit` + 1 for a tree deeper than `limit`.
// The top and the nodes are those QPDF walks: it starts from the catalog's /Pages, or from
// the topmost /Parent above it, and takes every dictionary with /Kids for a node. Throws
// what QPDF throws for an object it cannot read.
int pageTreeDepth(QPDF& pdf, int limit);

}  // namespace edorix::twp
