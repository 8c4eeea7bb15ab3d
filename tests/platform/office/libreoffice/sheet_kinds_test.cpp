// The kinds of a workbook's sheets, read from real workbooks and from damaged or unusual
// ones built here.
#include "platform/office/libreoffice/sheet_kinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "platform/office/libreoffice/compound_file.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace edorix::platform::office {

void PrintTo(SheetKind kind, std::ostream* out) {
  const char* names[] = {"Worksheet", "Chart", "Macro", "Dialog", "Module"};
  *out << names[static_cast<int>(kind)];
}

namespace {

using edorix::test::TempDir;
using Kinds = std::vector<SheetKind>;
constexpr auto W = SheetKind::Worksheet;
constexpr auto C = SheetKind::Chart;
constexpr auto M = SheetKind::Macro;
constexpr auto D = SheetKind::Dialog;

TEST(WorkbookSheetKinds, RealWorkbooksListEverySheetInWorkbookOrder) {
  const std::pair<const char*, Kinds> cases[] = {
      {"exceljs/chart-sheet.xlsx", {C, W}},
      {"sheetjs-test_files/BlankSheetTypes.xlsm", {W, C, M, D}},
      {"tika/testEXCEL-charts.xls", {C, W, W}},
      {"PhpSpreadsheet/issue.3613.xlsx", Kinds(13, W)},
  };
  for (const auto& [file, kinds] : cases) {
    const auto found = workbookSheetKinds(edorix::test::fixture(file));
    ASSERT_TRUE(found) << file;
    EXPECT_EQ(*found, kinds) << file;
  }
}

TEST(WorkbookSheetKinds, FilesWithoutAReadableSheetListGiveNone) {
  TempDir dir;
  edorix::test::writeFile(dir / "text.xlsx", "no workbook at all");
  edorix::test::writeFile(dir / "empty.xls", "");
  const std::string cases[] = {
      dir / "missing.xlsx",
      dir / "text.xlsx",
      dir / "empty.xls",
      dir.path(),
      edorix::test::fixture("docling/legacy_sample.doc"),       // a compound file, no workbook
      edorix::test::fixture("PhpSpreadsheet/oleloop.xls"),      // a chain that loops
      edorix::test::fixture("docling/unit_test_headers.docx"),  // a package, no workbook
      edorix::test::fixture("excelize/encryptAES.xlsx"),        // encrypted: a compound file
  };
  for (const auto& path : cases) EXPECT_FALSE(workbookSheetKinds(path)) << path;
}

// Every prefix of a real legacy workbook: read as far as it goes, never beyond.
TEST(WorkbookSheetKinds, TruncatedLegacyWorkbooksAreReadSafely) {
  TempDir dir;
  const std::string whole =
      edorix::test::readFile(edorix::test::fixture("tika/testEXCEL-charts.xls"));
  for (std::size_t size = 0; size < whole.size(); size += 97) {
    edorix::test::writeFile(dir / "cut.xls", whole.substr(0, size));
    const auto kinds = workbookSheetKinds(dir / "cut.xls");
    if (kinds) {
      EXPECT_LE(kinds->size(), 3u);
    }
  }
}

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships";

std::string relationships(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// A package in the strict form: prefixed elements, other relationship URIs, an absolute
// target; a sheet without a relationship counts as a worksheet, as the office shows it.
TEST(WorkbookSheetKinds, PackagesInTheStrictFormAndWithMissingRelationships) {
  TempDir dir;
  const std::string rel = kStrictRelationships;
  ASSERT_TRUE(edorix::test::writeZip(
      dir / "strict.xlsx",
      {{"_rels/.rels", relationships("<Relationship Id=\"r1\" Type=\"" + rel +
                                     "/officeDocument\" Target=\"/book/main.xml\"/>")},
       {"book/main.xml",
        "<x:workbook xmlns:x=\"" + kMain + "\" xmlns:q=\"" + rel +
            "\"><x:sheets><x:sheet name=\"A\" sheetId=\"1\" q:id=\"a\"/>"
            "<x:sheet name=\"B\" sheetId=\"2\" q:id=\"b\"/><x:sheet name=\"C\" sheetId=\"3\"/>"
            "<x:sheet name=\"D\" sheetId=\"4\" q:id=\"d\"/></x:sheets></x:workbook>"},
       {"book/_rels/main.xml.rels",
        relationships("<Relationship Id=\"a\" Type=\"" + rel +
                      "/chartsheet\" Target=\"../charts/a.xml\"/><Relationship Id=\"b\" Type=\"" +
                      rel + "/worksheet\" Target=\"sheets/b.xml\"/><Relationship Id=\"d\" Type=\"" +
                      "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet\" "
                      "Target=\"m.xml\"/>")}}));
  EXPECT_EQ(workbookSheetKinds(dir / "strict.xlsx"), (Kinds{C, W, W, M}));

  // A binary workbook part (as in .xlsb) is no sheet list.
  ASSERT_TRUE(edorix::test::writeZip(
      dir / "binary.xlsb",
      {{"_rels/.rels", relationships("<Relationship Id=\"r1\" Type=\"" + rel +
                                     "/officeDocument\" Target=\"xl/workbook.bin\"/>")},
       {"xl/workbook.bin", std::string("\x83\x01\x00\x00", 4)},
       {"xl/_rels/workbook.bin.rels", relationships("")}}));
  EXPECT_FALSE(workbookSheetKinds(dir / "binary.xlsb"));
}

// ---------------------------------------------------------------- legacy workbooks built here

void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string record(std::uint16_t type, const std::string& body) {
  std::string head(4, '\0');
  put16(head, 0, type);
  put16(head, 2, static_cast<std::uint16_t>(body.size()));
  return head + body;
}

// A compound file of 512-byte sectors whose only stream, "Workbook", is small enough to
// live in the mini stream: header, allocation table, directory, mini table, mini stream.
std::string compoundFile(const std::string& stream) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  constexpr std::uint32_t kFree = 0xFFFFFFFF;
  std::string data = stream;
  data.resize((data.size() + 63) / 64 * 64, '\0');
  const std::uint32_t miniSectors = static_cast<std::uint32_t>(data.size() / 64);
  const std::uint32_t streamSectors = (static_cast<std::uint32_t>(data.size()) + 511) / 512;
  data.resize(std::size_t{streamSectors} * 512, '\0');

  std::string header(512, '\0');
  header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(header, 24, 0x3E);
  put16(header, 26, 3);
  put16(header, 28, 0xFFFE);
  put16(header, 30, 9);
  put16(header, 32, 6);
  put32(header, 44, 1);     // one allocation sector
  put32(header, 48, 1);     // directory in sector 1
  put32(header, 56, 4096);  // mini stream cutoff
  put32(header, 60, 2);     // mini table in sector 2
  put32(header, 64, 1);
  put32(header, 68, kEnd);
  for (int i = 0; i < 109; ++i) put32(header, 76 + 4 * i, i == 0 ? 0 : kFree);

  std::string fat(512, '\xFF');
  put32(fat, 0, 0xFFFFFFFD);
  put32(fat, 4, kEnd);
  put32(fat, 8, kEnd);
  for (std::uint32_t i = 0; i < streamSectors; ++i)
    put32(fat, 4 * (3 + i), i + 1 == streamSectors ? kEnd : 4 + i);

  std::string directory(512, '\0');
  auto entry = [&](int index, const std::string& name, std::uint8_t type, std::uint32_t child,
                   std::uint32_t start, std::uint32_t size) {
    const std::size_t at = std::size_t(index) * 128;
    for (std::size_t i = 0; i < name.size(); ++i) directory[at + 2 * i] = name[i];
    put16(directory, at + 64, static_cast<std::uint16_t>(2 * name.size() + 2));
    directory[at + 66] = static_cast<char>(type);
    put32(directory, at + 68, kFree);
    put32(directory, at + 72, kFree);
    put32(directory, at + 76, child);
    put32(directory, at + 116, start);
    put32(directory, at + 120, size);
  };
  entry(0, "Root Entry", 5, 1, 3, miniSectors * 64);
  entry(1, "Workbook", 2, kFree, 0, static_cast<std::uint32_t>(stream.size()));
  for (int i = 2; i < 4; ++i) {
    put32(directory, i * 128 + 68, kFree);
    put32(directory, i * 128 + 72, kFree);
    put32(directory, i * 128 + 76, kFree);
  }

  std::string miniFat(512, '\xFF');
  for (std::uint32_t i = 0; i < miniSectors; ++i)
    put32(miniFat, 4 * i, i + 1 == miniSectors ? kEnd : i + 1);
  return header + fat + directory + miniFat + data;
}

// A BIFF8 workbook of sheet records of the given types (0 worksheet, 1 macro, 2 chart,
// 6 module); a worksheet record whose substream's WSBOOL marks a dialog when `dialog`.
std::string biffWorkbook(const std::vector<std::pair<std::uint8_t, bool>>& sheets) {
  std::string bof(16, '\0');
  put16(bof, 0, 0x0600);
  put16(bof, 2, 0x0005);
  std::string globals = record(0x0809, bof);
  const std::size_t boundSheetSize = 4 + 8 + 1;
  std::size_t offset = globals.size() + sheets.size() * boundSheetSize + 4;
  std::string substreams;
  for (const auto& [type, dialog] : sheets) {
    std::string body(8, '\0');
    put32(body, 0, static_cast<std::uint32_t>(offset + substreams.size()));
    body[5] = static_cast<char>(type);
    body[6] = 1;  // a name of one character
    body += "S";
    globals += record(0x0085, body);
    std::string sheetBof(16, '\0');
    put16(sheetBof, 0, 0x0600);
    put16(sheetBof, 2, 0x0010);
    substreams += record(0x0809, sheetBof) +
                  record(0x0081, std::string(dialog ? "\x11\x04" : "\x01\x04", 2)) +
                  record(0x000A, "");
  }
  return globals + record(0x000A, "") + substreams;
}

TEST(WorkbookSheetKinds, LegacyWorkbooksTellEveryKindIncludingDialogs) {
  TempDir dir;
  const std::string stream =
      biffWorkbook({{0, false}, {2, false}, {1, false}, {0, true}, {6, false}});
  edorix::test::writeFile(dir / "kinds.xls", compoundFile(stream));
  EXPECT_EQ(workbookSheetKinds(dir / "kinds.xls"), (Kinds{W, C, M, D, SheetKind::Module}));
  // The stream itself, read back from the mini stream.
  const auto read = CompoundStream::open(dir / "kinds.xls", "WORKBOOK");
  ASSERT_TRUE(read);
  std::string bytes;
  ASSERT_TRUE(read->read(0, stream.size(), &bytes));
  EXPECT_EQ(bytes, stream);
  EXPECT_FALSE(read->read(1, stream.size(), &bytes));
}

TEST(WorkbookSheetKinds, EncryptedLegacyWorkbooksGiveNone) {
  TempDir dir;
  std::string stream = biffWorkbook({{0, false}, {2, false}});
  // FILEPASS right after the BOF: what follows is encrypted, sheet types included.
  stream.insert(20, record(0x002F, std::string(6, '\x01')));
  edorix::test::writeFile(dir / "locked.xls", compoundFile(stream));
  EXPECT_FALSE(workbookSheetKinds(dir / "locked.xls"));
}

}  // namespace
}  // namespace edorix::platform::office
