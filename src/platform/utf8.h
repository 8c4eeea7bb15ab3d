#pragma once

#include <string>

// UTF-8 text in the logic layer.
namespace edorix::platform {

// Appends the UTF-8 form of the code point `code` (at most U+10FFFF) to `out`.
void appendUtf8(std::string& out, char32_t code);

}  // namespace edorix::platform
