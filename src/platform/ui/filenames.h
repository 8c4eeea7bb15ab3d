#pragma once

#include <QString>
#include <QUrl>

#include <string>
#include <string_view>

// File names between the file system, which names files by bytes, and the window's
// texts. A name's bytes are UTF-8 as a rule but need not be: each byte that is not
// part of valid UTF-8 travels in the text as the reserved code point U+DC80 + byte
// (an unpaired low surrogate, drawn as the replacement mark) and turns back into that
// byte, so every list entry opens exactly the file it came from. Logic code keeps the
// bytes in std::string; everything that hands a path to or from a window converts
// here.
namespace edorix::platform::ui {

// The text of a file-system name or path: valid UTF-8 decoded, every other byte as
// U+DC80 + byte. Never fails; fileNameBytes gives back the same bytes.
QString fileNameText(std::string_view bytes);

// The bytes of a text: UTF-8, with each code point U+DC80..U+DCFF written as its one
// byte. Any other unpaired surrogate, which no file name gives, becomes U+FFFD.
std::string fileNameBytes(const QString& text);

// The path named by a local file URL as fileNameText gives it, its percent-escapes
// taken as bytes (a host other than localhost leads it as "//host"); empty when the
// URL names no local file.
QString localFileText(const QUrl& url);

// The text of the existing file or folder that a dialog showed as `shown`, a dialog
// that replaced undecodable bytes by U+FFFD: `shown` itself when it exists; else each
// missing part of the path is looked up among the names of its folder that show that
// way, and taken when exactly one does. `shown` unchanged when none or several do.
QString existingShownPath(const QString& shown);

}  // namespace edorix::platform::ui
