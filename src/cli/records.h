#pragma once

#include <string>
#include <string_view>
#include <vector>

// The records of `edorix detect`: one per document, as TSV or as JSON lines.
namespace edorix::cli {

enum class RecordFormat { Tsv, Json };

// One document's record: its path as given or found, and the window's rows for it.
struct Record {
  std::string path;
  std::vector<std::string> rows;  // none to four
  std::string application;        // app.xml's Application, "" without one
  std::string appVersion;         // app.xml's AppVersion, "" without one
};

// The rows as one field: joined by LF, as the results list shows them one under
// the other; "" for a document without rows.
std::string joinedRows(const std::vector<std::string>& rows);

// The text before the first record: the TSV header line; "" for JSON lines.
std::string recordsHeader(RecordFormat format);

// One record as a line ending in LF. TSV fields are escaped as edorix-scan escapes
// them; JSON strings escape what JSON requires and write each byte that is not part of
// valid UTF-8 as \udcXX (XX its value), so every line is valid JSON whatever a path holds.
std::string formatRecord(const Record& record, RecordFormat format);

// `text` as a JSON string literal, quotes included (see formatRecord).
std::string jsonString(std::string_view text);

}  // namespace edorix::cli
