#pragma once

#include <sys/types.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "printopts/joboptions.h"

// Where the conversion job puts each document's PDF: the base name of a document,
// the output path of each output mode, and the merge list of the autosave folder.
namespace edorix::convert {

using printopts::OutputMode;

// How many characters the name rules cut from the end of `path`: the length of the
// file name's own extension (with its dot) when it is .doc, .docx, .xls, .xlsx, .ppt
// or .pptx in any letter case; otherwise 5 when the path holds ".xlsx", ".XLSX",
// ".docx", ".DOCX" or ".pptx" anywhere, and 4 when it does not.
std::size_t extensionCut(const std::string& path);

// The base name of a document: its file name (after the last "/") shortened by
// extensionCut(path); empty when the name is not longer than the cut.
std::string baseName(const std::string& path);

// The merge-mode name of the document at `position` (from 0) in a job of `count`
// documents: `autosaveFolder` (ending in "/"), "tw", the position with leading zeros
// to as many digits as the largest position needs but three at least, ".pdf".
std::string mergeName(const std::string& autosaveFolder, std::size_t position, std::size_t count);

// The output path of the document `path` at `position` of `count` documents:
// ChosenFolder: `chosenFolder`, "/" unless it already ends in "/" (the root), base
//   name, ".pdf"; empty when no folder is chosen (empty `chosenFolder`) or the base
//   name is empty.
// BesideSource: the path shortened by extensionCut(path), then ".pdf" (empty when
//   nothing is left).
// Merge: mergeName(autosaveFolder, position, count).
// Printer: empty.
std::string outputPath(OutputMode mode, const std::string& path, std::size_t position,
                       std::size_t count, const std::string& chosenFolder,
                       const std::string& autosaveFolder);

// The merge list: the full paths of the files of `autosaveFolder` (ending in "/")
// that match "*.pdf" as a Windows listing does (letter case ignored, ".pdfx" found by
// its short name), in ascending order of their upper-cased names. Folders and links
// to folders are left out. Empty when the folder is missing or cannot be read.
std::vector<std::string> mergeList(const std::string& autosaveFolder);

// The merge list of the open autosave folder `folderFd`, whatever stands at its path: the
// files as mergeList finds them, each named as a path in `autosaveFolder`.
std::vector<std::string> mergeList(int folderFd, const std::string& autosaveFolder);

// The folder "查看结果" opens for `options`: beside the source the folder of
// `firstDocument` (up to and including its last "/"), the chosen PDF folder, or the
// merged file's folder; empty for printing straight to the printer or a mode without a
// folder (no document, no folder chosen).
std::string resultsFolder(const printopts::JobOptions& options, const std::string& firstDocument);

// The intermediate target of a merge: "<paginorFolder>/Merlox--<stamp>.pdf", or with
// "-2", "-3" ... before ".pdf" when that name is taken, created empty and exclusively, so
// that no two merges (of this process or another) ever write the same file. Empty, with
// the system's error number in `*error`, when no file can be created there.
std::string reserveMergedFile(const std::string& paginorFolder, const std::string& stamp,
                              int* error);

// reserveMergedFile in the open folder `paginorFd`, whatever stands at its path; the name
// is given as a path in `paginorFolder`.
std::string reserveMergedFile(int paginorFd, const std::string& paginorFolder,
                              const std::string& stamp, int* error);

// The documents of a job as the files they are, to tell an output that would replace one.
class JobDocuments {
 public:
  explicit JobDocuments(const std::vector<std::string>& documents);

  // Whether a file written at `output` would take the place of one of the documents:
  // `output` is the path of one (both made absolute and normalised), or what stands at
  // `output` is one of them (the same device and inode as a document, or as a link given
  // as a document). Writing replaces the entry at `output` and never goes through a link
  // there, so a link at `output` to a document does not count.
  bool wouldReplace(const std::string& output) const;

 private:
  std::set<std::string> m_paths;
  std::set<std::pair<dev_t, ino_t>> m_files;
};

}  // namespace edorix::convert
