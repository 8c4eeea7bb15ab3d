#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Page counts of the PDFs the conversion job writes, read from the raw bytes of
// each file without a PDF library, and the total line that closes the count column.
namespace edorix::convert {

// GetPages: the largest number written as "/Count", one space, one or more ASCII
// digits in the bytes of the file at `path`; 0 when there is no such number, when
// `path` is empty or not a readable regular file. A number too large for 64 bits is
// not a count and is passed over. The file is read in pieces, so any size is fine.
std::int64_t GetPages(const std::string& path);

// The total line of the count column: "总（total）:" followed by the sum of `counts`
// (held at the largest 64-bit value should it go beyond it), no space between.
std::string totalLine(const std::vector<std::int64_t>& counts);

}  // namespace edorix::convert
