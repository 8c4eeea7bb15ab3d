#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 text in the logic layer.
namespace edorix::platform {

// The length of the valid UTF-8 character at `at` of `bytes` and its code point in
// `code`; 0 when the bytes there are no valid character (bad lead, missing
// continuation, overlong form, surrogate, beyond U+10FFFF).
std::size_t decodeUtf8At(std::string_view bytes, std::size_t at, char32_t& code);

// Appends the UTF-8 form of the code point `code` (at most U+10FFFF) to `out`.
void appendUtf8(std::string& out, char32_t code);

}  // namespace edorix::platform
