#pragma once

#include <string>
#include <string_view>

// Fields of the line-based outputs (edorix-scan, edorix detect).
namespace edorix::platform {

// The bytes as they are, with backslash, TAB, CR and LF written as \\, \t, \r and \n,
// so that no text (a file name, a document's value) can split or forge a line.
std::string escapeField(std::string_view bytes);

}  // namespace edorix::platform
