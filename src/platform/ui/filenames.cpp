#include "platform/ui/filenames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "platform/utf8.h"

namespace edorix::platform::ui {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // a lone byte b travels as kEscapeBase + b
constexpr char32_t kReplacement = 0xFFFD;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The one name in `folder` that Qt shows as `shown`; empty when none or several do.
std::string onlyNameShownAs(const std::string& folder, const QString& shown) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  int matches = 0;
  while (const dirent* record = ::readdir(dir)) {
    if (QFile::decodeName(record->d_name) != shown) continue;
    if (++matches == 1) found = record->d_name;
  }
  ::closedir(dir);
  return matches == 1 ? found : std::string();
}

}  // namespace

QString fileNameText(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const std::size_t length = platform::decodeUtf8At(bytes, at, code);
    if (length == 0) {
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
      ++at;
    } else if (code > 0xFFFF) {
      text += QChar(QChar::highSurrogate(code));
      text += QChar(QChar::lowSurrogate(code));
      at += length;
    } else {
      text += QChar(static_cast<char16_t>(code));
      at += length;
    }
  }
  return text;
}

std::string fileNameBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
      platform::appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else if (QChar::isSurrogate(unit)) {
      platform::appendUtf8(bytes, kReplacement);
    } else {
      platform::appendUtf8(bytes, unit);
    }
  }
  return bytes;
}

QString localFileText(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  std::string bytes;
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    bytes = "//" + host.toStdString();
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  bytes.append(path.constData(), static_cast<std::size_t>(path.size()));
  return fileNameText(bytes);
}

QString existingShownPath(const QString& shown) {
  if (shown.isEmpty() || exists(fileNameBytes(shown))) return shown;
  std::string path = shown.startsWith(QLatin1Char('/')) ? "/" : "";
  for (const QString& part : shown.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    std::string name = fileNameBytes(part);
    const std::string folder = path;
    if (!path.empty() && path.back() != '/') path += '/';
    if (!exists(path + name)) {
      name = onlyNameShownAs(folder, part);
      if (name.empty()) return shown;
    }
    path += name;
  }
  return fileNameText(path);
}

}  // namespace edorix::platform::ui
