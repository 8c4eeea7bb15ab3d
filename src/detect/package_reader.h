#pragma once

#include <string>
#include <vector>

#include "detect/unzip.h"

// Detection of one document without the TempWorkspace: the document is read through
// one descriptor, and its package is walked in memory by the very member walk that
// unpacks it into the workspace (see unpack.h), with the folder tree the unpacking
// would leave kept as a list of names. The rows are the ones the detection run
// gives the document, because every decision the run takes from the disk has its
// counterpart here:
// - the copy: only a readable regular file is read (a pipe, device or folder gives no
//   rows, as a copy of it fails), no further than the size it reports when opened,
//   with zeros where it has shrunk since;
// - the unpacking: a member stops, is skipped or lands as UnzipToFolder lets it,
//   under the same expansion bound (taken from the document's own size on disk, which
//   a copy keeps, holes included); a name longer than a file name can be, a file
//   where a folder must go, a folder where a file must go fail as creating them fails;
// - the MetadataFolder exists when anything stands at docProps (a file too), and the
//   MetadataFile is read when docProps/app.xml was left a file: its bytes, as far as
//   they were written before any stop, are inflated a second time straight into the
//   metadata reader, so memory stays small whatever the member's size.
// Only what the disk itself could add is beyond it: a full disk or a workspace on a
// file system that changes names.
namespace edorix::detect {

// What reading one document came to.
struct DocumentReading {
  // Whether the document itself could be read; a document that cannot gets no rows.
  enum class Status {
    Read,             // read (a legacy document is never opened: Read too)
    NotARegularFile,  // a folder, pipe, device or socket
    CannotOpen,       // opening it failed (missing, no permission, ...)
    ReadFailed,       // reading its bytes failed part-way
  };
  Status status = Status::Read;
  int error = 0;                  // the system's error number of CannotOpen and ReadFailed
  bool folder = false;            // NotARegularFile because it is a folder
  std::vector<std::string> rows;  // the rows of the results list, none to four
  std::string application;        // the text of app.xml's Application, "" without one
  std::string appVersion;         // the text of app.xml's AppVersion, "" without one
  UnzipResult unpacking;          // how the walk over the package went

  // One line in English of a failure, e.g. "cannot open: Permission denied"; "" when read.
  std::string description() const;
};

// The rows the detection run gives `document` (a legacy ending gives kLegacyRow and
// opens nothing), with the raw Application and AppVersion values of its metadata.
// Only reads; safe to call from several threads at once.
DocumentReading detectDocument(const std::string& document, const UnzipLimits& limits = {});

}  // namespace edorix::detect
