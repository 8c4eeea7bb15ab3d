#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows-style wildcard matching of file names, as the folder search lists them.
//
// Names are UTF-8 text compared character by character: "*" stands for any run of
// characters, "?" for exactly one character, and letter case is ignored (ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin letters). Bytes
// that are not valid UTF-8 count as one character each and compare as they are.
//
// Short 8.3 names are emulated as on an NTFS volume that keeps them: a pattern
// whose last extension has exactly three characters (no "*" among them) also
// matches a name whose last extension is longer and begins with those three, so
// "*.xls" finds report.xlsx and macro.xlsm. A leading full stop (".profile") does
// not start an extension. The DOS oddities of "*.*" and a trailing "?" are not
// emulated: no caller uses such patterns.
namespace edorix::platform {

// The name with every letter upper-cased by the simple one-to-one mapping above;
// other characters and invalid bytes unchanged.
std::string upperCaseName(std::string_view name);

// The number of characters (not bytes) of UTF-8 text; an invalid byte counts as one.
std::size_t characterCount(std::string_view text);

// The byte offset of character number `index` (from 0); text.size() when there are
// not that many characters.
std::size_t characterOffset(std::string_view text, std::size_t index);

// A listing pattern such as "*.xls", prepared once for matching many names.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view pattern);

  // True when a name, already passed through upperCaseName, matches the pattern
  // by its long name or by its emulated short name.
  bool matchesUpper(std::string_view upperName) const;

 private:
  bool matchesText(std::string_view upperText) const;

  std::string m_upper;
  bool m_shortNames = false;
  bool m_suffixOnly = false;  // "*" followed by plain text, the common case
};

// True when `name` matches `pattern` as a Windows directory listing would match it.
bool matchesPattern(const std::string& name, const std::string& pattern);

}  // namespace edorix::platform
