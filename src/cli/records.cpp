/*
 * Renders one document's record as a TSV line or a JSON line, the rows joined by LF into a single
 * field; only TSV has a header line before the records.
 */
#include "cli/records.h"

#include "platform/fields.h"
#include "platform/utf8.h"

namespace edorix::cli {

std::string joinedRows(const std::vector<std::string>& rows) {
  std::string joined;
  for (const std::string& row : rows) {
    if (!joined.empty()) joined += '\n';
    joined += row;
  }
  return joined;
}

std::string recordsHeader(RecordFormat format) {
  return format == RecordFormat::Tsv ? "path\trow\tapplication\tapp_version\n" : "";
}

std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t code = 0;
    // ASCII is taken a byte at a time; otherwise decodeUtf8At gives the sequence length, 0 when
    // the bytes at `at` are not valid UTF-8.
    const std::size_t length = byte < 0x80 ? 1 : platform::decodeUtf8At(text, at, code);
    if (length == 0) {
      // Not UTF-8: the escape that surrogateescape decoders turn back into this byte.
      out += "\\udc";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      ++at;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      // A valid multi-byte sequence is copied whole.
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out + '"';
}

std::string formatRecord(const Record& record, RecordFormat format) {
  const std::string rows = joinedRows(record.rows);
  if (format == RecordFormat::Tsv) {
    return platform::escapeField(record.path) + '\t' + platform::escapeField(rows) + '\t' +
           platform::escapeField(record.application) + '\t' +
           platform::escapeField(record.appVersion) + '\n';
  }
  return "{\"path\":" + jsonString(record.path) + ",\"row\":" + jsonString(rows) +
         ",\"application\":" + jsonString(record.application) +
         ",\"app_version\":" + jsonString(record.appVersion) + "}\n";
}

}  // namespace edorix::cli
