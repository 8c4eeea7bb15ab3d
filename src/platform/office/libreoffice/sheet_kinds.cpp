#include "platform/office/libreoffice/sheet_kinds.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/office/libreoffice/compound_file.h"

namespace edorix::platform::office {
namespace {

// ---------------------------------------------------------------- Office Open XML

// The largest part read: a workbook part lists sheets and names, a few KB in real files.
constexpr std::uint64_t kMaxPartBytes = std::uint64_t{32} << 20;

struct UnzipCloser {
  void operator()(void* file) const { unzClose(file); }
};
using Package = std::unique_ptr<void, UnzipCloser>;

// The whole member `name` (part names ignore letter case); nullopt when it is missing,
// damaged or too large.
std::optional<std::string> readPart(const Package& zip, const std::string& name) {
  if (unzLocateFile(zip.get(), name.c_str(), 2) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > kMaxPartBytes || unzOpenCurrentFile(zip.get()) != UNZ_OK)
    return std::nullopt;
  std::string data;
  char buffer[16384];
  int n = 0;
  while ((n = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0) {
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kMaxPartBytes) break;
  }
  const int closed = unzCloseCurrentFile(zip.get());
  if (n < 0 || closed != UNZ_OK || data.size() > kMaxPartBytes) return std::nullopt;
  return data;
}

std::string_view localName(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The part a relationship's target names, relative to the folder of its source part.
std::string resolve(const std::string& sourceFolder, const std::string& target) {
  std::vector<std::string> parts;
  const std::string path = !target.empty() && target[0] == '/' ? target : sourceFolder + target;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const auto end = std::min(path.find('/', begin), path.size());
    const std::string part = path.substr(begin, end - begin);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// Calls `element(depth, name, attributes)` for every element of the XML text
// `xml`, the document element at depth 0, with names as written and attributes as
// name, value pairs ending in null. Returns false when the text is not well-formed.
using ElementVisitor = std::function<void(int, std::string_view, const char**)>;
bool forEachElement(const std::string& xml, const ElementVisitor& element) {
  struct State {
    const ElementVisitor* visit;
    int depth = 0;
  } state{&element};
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate(nullptr), &XML_ParserFree);
  if (!parser) return false;
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<State*>(data);
        (*s->visit)(s->depth++, name, attributes);
      },
      [](void* data, const XML_Char*) { --static_cast<State*>(data)->depth; });
  return XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) ==
         XML_STATUS_OK;
}

// The value of the attribute `name` in an expat attribute list, "" when absent.
std::string_view attributeOf(const char** attributes, std::string_view name) {
  for (; attributes[0]; attributes += 2)
    if (name == attributes[0]) return attributes[1];
  return {};
}

struct Relationship {
  std::string type;
  std::string target;
};

// The relationships of the part `part` (from its _rels/<name>.rels), by id.
std::optional<std::map<std::string, Relationship>> relationships(const Package& zip,
                                                                 const std::string& part) {
  const auto slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  const auto xml = readPart(zip, folder + "_rels/" + name + ".rels");
  if (!xml) return std::nullopt;
  std::map<std::string, Relationship> out;
  const bool wellFormed =
      forEachElement(*xml, [&](int depth, std::string_view name, const char** attributes) {
        if (depth != 1 || localName(name) != "Relationship") return;
        out[std::string(attributeOf(attributes, "Id"))] = {
            std::string(attributeOf(attributes, "Type")),
            resolve(folder, std::string(attributeOf(attributes, "Target")))};
      });
  if (!wellFormed) return std::nullopt;
  return out;
}

// The last segment of a relationship type, e.g. "worksheet" or "xlMacrosheet".
std::string_view typeName(std::string_view type) {
  const auto slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// Sheets whose relationship is missing or of a type not named here are imported as
// worksheets, and count as such.
SheetKind kindOfType(std::string_view type) {
  const std::string_view name = typeName(type);
  if (name == "chartsheet") return SheetKind::Chart;
  if (name == "dialogsheet") return SheetKind::Dialog;
  if (name == "xlMacrosheet" || name == "xlIntlMacrosheet") return SheetKind::Macro;
  return SheetKind::Worksheet;
}

std::optional<std::vector<SheetKind>> packageSheetKinds(const std::string& path) {
  const Package zip(unzOpen64(path.c_str()));
  if (!zip) return std::nullopt;
  // The workbook part is the package's main document (xl/workbook.xml as a rule).
  const auto root = relationships(zip, "");
  if (!root) return std::nullopt;
  std::string workbookPart;
  for (const auto& [id, relation] : *root) {
    if (typeName(relation.type) == "officeDocument") workbookPart = relation.target;
  }
  if (workbookPart.empty()) return std::nullopt;
  const auto xml = readPart(zip, workbookPart);
  const auto related = relationships(zip, workbookPart);
  if (!xml || !related) return std::nullopt;
  std::vector<SheetKind> kinds;
  bool isWorkbook = false;
  bool inSheets = false;
  const bool wellFormed =  // a binary .xlsb workbook part is not
      forEachElement(*xml, [&](int depth, std::string_view name, const char** attributes) {
        if (depth == 0) isWorkbook = localName(name) == "workbook";
        if (depth == 1) inSheets = localName(name) == "sheets";
        if (depth != 2 || !inSheets || localName(name) != "sheet") return;
        // The relationship id is the one prefixed attribute named "id" (r:id).
        std::string id;
        for (const char** a = attributes; a[0]; a += 2) {
          const std::string_view attribute = a[0];
          if (attribute.find(':') != std::string_view::npos && localName(attribute) == "id")
            id = a[1];
        }
        const auto found = related->find(id);
        kinds.push_back(found == related->end() ? SheetKind::Worksheet
                                                : kindOfType(found->second.type));
      });
  if (!wellFormed || !isWorkbook) return std::nullopt;
  return kinds;
}

// ---------------------------------------------------------------- BIFF (.xls)

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kWsBool = 0x0081;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr int kMaxGlobalRecords = 1000000;
constexpr int kMaxSheetHeadRecords = 10000;

struct Record {
  std::uint16_t type = 0;
  std::string body;
  std::uint64_t next = 0;  // offset of the record after this one
};

std::uint16_t u16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::optional<Record> readRecord(const CompoundStream& stream, std::uint64_t offset) {
  std::string head;
  if (!stream.read(offset, 4, &head)) return std::nullopt;
  Record record;
  record.type = u16(head, 0);
  if (!stream.read(offset + 4, u16(head, 2), &record.body)) return std::nullopt;
  record.next = offset + 4 + record.body.size();
  return record;
}

// A sheet record of kind 0 is a worksheet or, when its own substream says so in its
// WSBOOL record, a dialog sheet.
SheetKind worksheetOrDialog(const CompoundStream& stream, std::uint64_t substream) {
  auto record = readRecord(stream, substream);
  if (!record || record->type != kBof) return SheetKind::Worksheet;
  for (int i = 0; i < kMaxSheetHeadRecords; ++i) {
    record = readRecord(stream, record->next);
    if (!record || record->type == kEof || record->type == kDimensions) break;
    if (record->type == kWsBool && !record->body.empty())
      return (static_cast<unsigned char>(record->body[0]) & 0x10) ? SheetKind::Dialog
                                                                  : SheetKind::Worksheet;
  }
  return SheetKind::Worksheet;
}

std::optional<std::vector<SheetKind>> biffSheetKinds(const std::string& path) {
  auto stream = CompoundStream::open(path, "Workbook");
  if (!stream) stream = CompoundStream::open(path, "Book");  // BIFF5
  if (!stream) return std::nullopt;
  auto record = readRecord(*stream, 0);
  if (!record || record->type != kBof || record->body.size() < 4 || u16(record->body, 2) != 0x0005)
    return std::nullopt;                                   // not a workbook's globals
  std::vector<std::pair<std::uint32_t, unsigned>> sheets;  // substream offset, sheet type
  for (int i = 0;; ++i) {
    record = readRecord(*stream, record->next);
    if (!record || i >= kMaxGlobalRecords) return std::nullopt;
    if (record->type == kEof) break;
    // Encrypted: the sheet records' types are encrypted too.
    if (record->type == kFilePass) return std::nullopt;
    if (record->type == kBoundSheet && record->body.size() >= 6) {
      const auto& b = record->body;
      const std::uint32_t offset =
          static_cast<std::uint32_t>(u16(b, 0)) | (static_cast<std::uint32_t>(u16(b, 2)) << 16);
      sheets.emplace_back(offset, static_cast<unsigned char>(b[5]));
    }
  }
  std::vector<SheetKind> kinds;
  for (const auto& [offset, type] : sheets) {
    switch (type) {
      case 1:
        kinds.push_back(SheetKind::Macro);
        break;
      case 2:
        kinds.push_back(SheetKind::Chart);
        break;
      case 6:
        kinds.push_back(SheetKind::Module);
        break;
      default:
        kinds.push_back(worksheetOrDialog(*stream, offset));
        break;
    }
  }
  return kinds;
}

}  // namespace

std::optional<std::vector<SheetKind>> workbookSheetKinds(const std::string& path) {
  if (auto kinds = packageSheetKinds(path)) return kinds;
  return biffSheetKinds(path);
}

}  // namespace edorix::platform::office
