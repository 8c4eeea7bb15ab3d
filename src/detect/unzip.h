#pragma once

#include <cstdint>
#include <string>

// Package extraction: an Office Open XML package (a zip file) is unpacked member
// by member into a folder, recreating its folder structure.
namespace edorix::detect {

// How an extraction ended. Every stop keeps what was written before it.
enum class UnzipStatus {
  Ok,                      // every member was handled
  NotAPackage,             // the file could not be opened as a zip package; nothing created
  DestinationUnavailable,  // the destination folder could not be created or opened
  DamagedPackage,          // a member's header or data could not be read
  OutputFailed,            // a file (or its folder) could not be created or written
  ExpansionBound,          // the members would expand beyond the bound (see UnzipLimits)
};

// The outcome of one extraction; callers may ignore it, the files on disk tell.
struct UnzipResult {
  UnzipStatus status = UnzipStatus::Ok;
  std::string member;      // the member where extraction stopped, when it stopped early
  int filesWritten = 0;    // files created, empty ones included
  int membersSkipped = 0;  // members whose names would leave the destination
  int crcMismatches = 0;   // members written whose data failed its CRC check
  std::uint64_t bytesWritten = 0;

  bool ok() const { return status == UnzipStatus::Ok; }
  // One line in English for logs and test messages, e.g. "damaged member word/document.xml".
  std::string description() const;
};

// The most a package may add to the disk. The largest package among 1,791 real
// documents from 34 public test suites unpacks to 5.3 MiB, and the highest ratio
// of unpacked to packed size among them is 70 (a document repeating an embedded
// PDF). A package may write `floorBytes` plus `ratio` times its own size: 64 MiB
// is twelve times the largest real package, and a ratio of 100 (the inflate ratio
// Apache POI also accepts per member) still lets any real document through, while
// a deflate bomb, which reaches ratios near 1000, is cut off after a bounded
// amount, like a damaged package. Every file and folder created costs
// `entryCost` (one block and an inode), so floods of empty members are bounded too.
struct UnzipLimits {
  std::uint64_t floorBytes = std::uint64_t{64} << 20;
  std::uint64_t ratio = 100;
  std::uint64_t entryCost = 4096;
};

// Unpacks every member of the zip `package` below `destination`, creating the
// destination (with missing parents) and the members' folders. Data moves in
// 2048-byte chunks through one buffer. A member whose name would leave the
// destination (a ".." component, an absolute name, a drive such as "C:") or does
// not fit the 260-byte name buffer is skipped and extraction goes on; folder
// entries (MS-DOS attribute 0x10, or a name ending in "/") create the folders their
// name leads to and no file. Nothing below the destination, nor the destination
// itself or the package, is opened through a link: files are created new, and a
// link where a file's folder should be stops extraction. A file that is not a zip package creates
// nothing. Data that cannot be read, a file that cannot be created, or the expansion bound stop
// extraction at that member; a member whose CRC does not match is written and counted, and
// extraction goes on. The bound counts the package at the smaller of its apparent
// and its allocated size.
UnzipResult UnzipToFolder(const std::string& destination, const std::string& package,
                          const UnzipLimits& limits = {});

// UnzipToFolder() inside the open folder `folderFd`: the package is its file
// `packageName`, and the destination its sub-folder `destination` (relative),
// created (private to the user) when missing. No link is followed at any
// component of the destination, nor at the package.
UnzipResult UnzipToFolder(int folderFd, const std::string& destination,
                          const std::string& packageName, const UnzipLimits& limits = {});

}  // namespace edorix::detect
