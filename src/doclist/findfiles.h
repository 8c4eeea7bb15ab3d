#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The recursive folder search behind the folder button, the drop and the folder
// expansion command.
//
// A folder is listed with the plain POSIX directory calls; its names are taken in
// ascending order of their upper-cased names (the order of an NTFS listing), ties
// broken by the names' own bytes. Hidden names are listed like all others. For each
// name the attribute test follows links: a name whose target is a folder, or whose
// attributes cannot be read (a broken link), counts as a subfolder. The pattern
// listing takes matching names without looking at attributes, so a folder called
// old.xls is both searched and appended. One search enters every folder (device and
// inode) at most once, the starting folder included: a subfolder met again through a
// link is counted but not entered, so links can neither make the search loop nor
// multiply it, and a folder reached by several paths is listed under the first of
// them in search order. A folder whose path is longer than kMaxListedPathBytes, or
// that cannot be opened or read, yields nothing and the search goes on with its
// siblings.
//
// StripNulls is not needed here: names come as NUL-free std::string values, not in
// a fixed-size name field that would have to be cut at its first NUL.
namespace edorix::doclist {

// Counts of one search; wider than 16 bits so that big trees never show negatives.
struct SearchCounters {
  std::int64_t files = 0;    // matching names found
  std::int64_t folders = 0;  // subfolder names met, one per visit of their parent
};

// The longest folder path (trailing "/" included) that is still listed.
inline constexpr std::size_t kMaxListedPathBytes = 4096;

// Whether a search reads the sizes of files. Without sizes, a name the directory
// listing already reports as a plain file needs no attribute query at all.
enum class FileSizes { Read, Ignore };

// One name of a listed folder.
struct ListedName {
  std::string name;
  std::string upper;       // upper-cased for matching
  std::uint64_t size = 0;  // 0 for anything that is not a readable regular file
  bool isFolder = false;   // a folder, or a name whose attributes cannot be read
};

// Receives each searched folder (its path ending in "/") with its names in listing order.
using FolderVisitor =
    std::function<void(const std::string& folder, std::vector<ListedName>& names)>;
// Hears of a folder that cannot be searched, with the system's error number.
using UnreadableFolder = std::function<void(const std::string& folder, int error)>;

// Walks the tree below `root` ("/" appended when missing) as FindFilesAPI searches it and
// hands every folder to `visit` in search order: depth-first, a folder before its
// subfolders, these in listing order. Only the folders on the way down and one folder's
// names are held at a time. `unreadable`, when given, hears of every folder that cannot be
// opened or read to its end (ENAMETOOLONG for one past kMaxListedPathBytes).
void walkFolders(std::string root, FileSizes sizes, const FolderVisitor& visit,
                 const UnreadableFolder& unreadable = {});

// The three passes of the folder button, in their order.
const std::vector<std::string>& addFolderPatterns();

// One walk of the tree below a folder, replayed per pattern: each run gives the same
// entries, order, counters and size as a fresh FindFilesAPI with that pattern.
class FolderSearch {
 public:
  // Walks the tree below `root` ("/" appended when missing) once; parts that cannot
  // be read are simply absent from the results.
  explicit FolderSearch(std::string root, FileSizes sizes = FileSizes::Read);

  // The searched folder, ending in "/".
  const std::string& root() const { return m_root; }

  // Appends folder + name of every matching name, depth-first; adds to `counters`
  // (never resets them); returns the total size in bytes of the matching files (0 when
  // the walk ignored sizes).
  std::uint64_t run(const std::string& pattern, SearchCounters& counters,
                    std::vector<std::string>& entries) const;

 private:
  struct Folder {
    std::string path;  // ends in "/"
    std::size_t firstName = 0;
    std::size_t nameCount = 0;
    std::int64_t subfolders = 0;
  };

  std::string m_root;
  std::vector<Folder> m_folders;    // in the order a depth-first search visits them
  std::vector<ListedName> m_names;  // the names of all folders, folder after folder
};

// Appends "/" to `path` when missing (the caller's variable keeps it), then appends
// path + name of every name below it that matches `pattern` to `entries`, depth-first;
// adds to `counters`; returns the total size in bytes of the matching files.
std::uint64_t FindFilesAPI(std::string& path, const std::string& pattern, SearchCounters& counters,
                           std::vector<std::string>& entries);

}  // namespace edorix::doclist
