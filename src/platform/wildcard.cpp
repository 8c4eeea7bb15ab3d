#include "platform/wildcard.h"

#include "platform/utf8.h"

namespace edorix::platform {
namespace {

struct Decoded {
  char32_t code = 0;       // the character, when valid
  std::size_t length = 1;  // bytes taken; 1 for an invalid byte
  bool valid = false;
};

// One UTF-8 character starting at `at`; an invalid sequence gives its first byte alone.
Decoded decodeAt(std::string_view text, std::size_t at) {
  char32_t code = 0;
  const std::size_t length = platform::decodeUtf8At(text, at, code);
  if (length == 0) return {};
  return {code, length, true};
}

std::size_t nextCharacter(std::string_view text, std::size_t at) {
  return at + decodeAt(text, at).length;
}

// Simple one-to-one upper-case mapping of the scripts users name their files in.
char32_t upperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    const bool evenUpper = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && (c & 1)) return c - 1;
    if (oddUpper && !(c & 1)) return c - 1;
    return c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // full-width Latin
  return c;
}

// "*" and "?" matching of upper-cased text against an upper-cased pattern. A star
// resumes at character boundaries only, so "?" and literals stay aligned with
// whole characters. Linear in practice: only the last star is backtracked.
bool globMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starText = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t = nextCharacter(text, t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern;
      starText = nextCharacter(text, starText);
      t = starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Start of the last extension (the byte after its full stop), or npos when the
// name has none; a leading full stop does not start an extension.
std::size_t extensionStart(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
  return dot + 1;
}

}  // namespace

std::string upperCaseName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (c < 0x80) {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : static_cast<char>(c);
      ++at;
      continue;
    }
    const Decoded d = decodeAt(name, at);
    if (d.valid) {
      platform::appendUtf8(out, upperCase(d.code));
    } else {
      out += name[at];
    }
    at += d.length;
  }
  return out;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at = nextCharacter(text, at)) ++count;
  return count;
}

std::size_t characterOffset(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index && at < text.size(); ++i) at = nextCharacter(text, at);
  return at;
}

WildcardPattern::WildcardPattern(std::string_view pattern) : m_upper(upperCaseName(pattern)) {
  m_suffixOnly = m_upper.size() > 1 && m_upper[0] == '*' &&
                 m_upper.find_first_of("*?", 1) == std::string::npos;
  const auto ext = extensionStart(m_upper);
  if (ext == std::string_view::npos) return;
  const std::string_view extension = std::string_view(m_upper).substr(ext);
  m_shortNames = characterCount(extension) == 3 && extension.find('*') == std::string_view::npos;
}

bool WildcardPattern::matchesText(std::string_view upperText) const {
  if (m_suffixOnly) return upperText.ends_with(std::string_view(m_upper).substr(1));
  return globMatch(m_upper, upperText);
}

bool WildcardPattern::matchesUpper(std::string_view upperName) const {
  if (matchesText(upperName)) return true;
  if (!m_shortNames) return false;
  // The short name keeps the first three characters of a longer last extension.
  const auto ext = extensionStart(upperName);
  if (ext == std::string_view::npos) return false;
  const auto cut = ext + characterOffset(upperName.substr(ext), 3);
  return cut < upperName.size() && matchesText(upperName.substr(0, cut));
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  return WildcardPattern(pattern).matchesUpper(upperCaseName(name));
}

}  // namespace edorix::platform
