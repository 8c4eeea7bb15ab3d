#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "detect/unzip.h"

// The member walk of package extraction, shared by the unpacking into a folder
// (UnzipToFolder) and the reading of a package in memory (readPackage): every rule
// about which member lands where, what stops the walk and what the expansion bound
// allows lives here once, and the two differ only in where the members go.
namespace edorix::detect {

// Owns an open minizip package. unzClose on a package that was only read loses
// nothing, so its result matters to no caller.
struct PackageCloser {
  void operator()(void* handle) const;
};
using PackageHandle = std::unique_ptr<void, PackageCloser>;

// The expansion budget of one extraction (see UnzipLimits).
class ExpansionBudget {
 public:
  ExpansionBudget(const UnzipLimits& limits, std::uint64_t packageSize);
  // Takes `bytes` from what is left; false (taking nothing) when they do not fit.
  bool take(std::uint64_t bytes);
  // Takes the cost of one created file or folder; false when it does not fit.
  bool takeEntry() { return take(m_entryCost); }

 private:
  std::uint64_t m_left = 0;
  std::uint64_t m_entryCost;
};

// Where the members go. Folders are named by their path relative to the
// destination, components joined by "/" ("" is the destination itself).
class UnpackTarget {
 public:
  virtual ~UnpackTarget() = default;
  // The folder at `relative`, created with its missing parents (each new folder paid
  // from `budget`): a handle >= 0, or -1 when a level cannot be created, is no folder,
  // or the budget ran out (then boundHit() says so).
  virtual int openFolder(const std::string& relative, ExpansionBudget& budget) = 0;
  // True once a folder could not be paid for; such a folder does not stay.
  virtual bool boundHit() const = 0;
  // Creates the file `name` new in the open folder `folder`, replacing a file (never
  // a folder) that is there; false when it cannot be created.
  virtual bool createFile(int folder, const std::string& name) = 0;
  // Appends to the file created last; false when the bytes cannot be written.
  virtual bool write(const char* data, std::size_t size) = 0;
  // Closes the file created last; false when that fails.
  virtual bool closeFile() = 0;
};

// The size the expansion bound is based on: the smaller of the apparent size and
// the space the file takes on disk, so a sparse hole in front of a zip (which
// costs nothing) cannot raise the bound.
std::uint64_t boundingSize(const struct stat& st);

// Walks every member of the open minizip `package` (positioned on its first member)
// into `target`, under the bound of `limits` for a package of `packageSize` bytes, as
// UnzipToFolder describes; never returns NotAPackage or DestinationUnavailable.
UnzipResult unpackMembers(void* package, std::uint64_t packageSize, const UnzipLimits& limits,
                          UnpackTarget& target);

}  // namespace edorix::detect
