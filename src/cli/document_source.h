#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "convert/documentoutput.h"

// The documents of `edorix detect`: the paths given, listed as the window lists them.
namespace edorix::cli {

// What listing the documents hands on, as it goes.
struct SourceEvents {
  // A document of the list, in list order; answers false to stop the listing.
  std::function<bool(const std::string& document)> document;
  // A folder about to be listed (for the progress line).
  std::function<void(const std::string& folder)> folder;
  // A path given, or a folder below one, that could not be read, and why.
  std::function<void(const std::string& path, const std::string& problem)> unreadable;
};

// What the listing came to.
struct SourceCounts {
  std::size_t leftOut = 0;  // names found or given that the type filter left out
  bool unreadable = false;  // a path given or a folder below one could not be read
};

// Lists the documents of `paths` in order. A folder is searched as the folder button
// searches it: the tree once per pattern "*.xls", "*.doc", "*.ppt", each pass streaming
// its finds, so that only one folder's names are held at a time. A file is taken as the
// file dialog takes it. Both pass the type filter of the window's start-up (Excel and
// Word ticked), applied to the absolute form of the path (the working folder in front of
// a relative one), as the window's list holds absolute paths; the documents keep the
// form they were given in. A path that does not exist is reported and left out.
SourceCounts listDocuments(const std::vector<std::string>& paths, const SourceEvents& events);

// Lists the documents of `paths` for a conversion, in order: a file is taken as given; a
// folder is searched once, at any depth and in the search order of the folder button, for
// names ending in .doc, .docx, .xls, .xlsx, .ppt or .pptx in any letter case. No type
// filter applies. A path that does not exist is reported and left out.
SourceCounts listOfficeDocuments(const std::vector<std::string>& paths, const SourceEvents& events);

// The outputs a conversion gives the document at `path`. A file name ending in .doc, .docx,
// .xls, .xlsx, .ppt or .pptx in any letter case gets that kind alone (Word, Excel,
// PowerPoint), whatever the folders above it are called; any other name is told by the
// window's test (documentKinds: ".doc"/".DOC" ... anywhere in the path), which may give none.
convert::DocumentKinds officeDocumentKinds(const std::string& path);

}  // namespace edorix::cli
