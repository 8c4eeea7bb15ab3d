#pragma once

#include <functional>
#include <string>
#include <vector>

#include "detect/workspace.h"

// The package path of the detection run for one document: copy, unpack, read the
// metadata, classify, clean up.
namespace edorix::detect {

// What the run lets happen between the steps. Empty functions are skipped.
struct DetectHooks {
  // One round of pending window events; called ten times before and ten times
  // after unpacking.
  std::function<void()> pause;
  // Unpacking of the package copy at this path is about to start.
  std::function<void(const std::string& packageCopy)> unpacking;
};

// What one package document yielded.
struct PackageOutcome {
  bool hasMetadata = false;                // the MetadataFolder existed after unpacking
  std::vector<std::string> metadataLines;  // the lines of the metadata list
  std::vector<std::string> rows;           // the rows for the results list
};

// Detects the package `document` in `workspace`: empties the UnpackFolder and
// deletes the PackageCopy, creates the WorkFolder when missing, copies the
// document (once more straight away when that fails), pauses ten times, reports
// the unpacking, unpacks, pauses ten times, and when the MetadataFolder exists
// reads and classifies the metadata; then empties the workspace again. All of it
// happens inside the root that workspace.openRoot() gives, never through a link. Every
// failing step is skipped: a document that yields no MetadataFolder (missing,
// unreadable, not a zip package, damaged) gets no rows. The document is only read.
PackageOutcome detectPackage(const TempWorkspace& workspace, const std::string& document,
                             const DetectHooks& hooks);

// The metadata lines of the workspace's metadata file, reached from its root as
// detectPackage() does; empty when it is missing or not well-formed.
std::vector<std::string> readWorkspaceMetadata(const TempWorkspace& workspace);

}  // namespace edorix::detect
