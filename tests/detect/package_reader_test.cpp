// Detection in memory gives every document the rows of the window's copy-unpack-read
// procedure, also where the unpacking's file system decides: members that collide,
// names no folder can hold, data that breaks off part-way.
#include "detect/package_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <minizip/zip.h>

#include "detect/classify.h"
#include "detect/detect_package.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

using namespace edorix::detect;
using edorix::test::appXml;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;
using edorix::test::writeZip;
using edorix::test::ZipMember;
using Rows = std::vector<std::string>;

namespace {

const std::string kWord = appXml("Microsoft Office Word", "16.0000");
const std::string kWps =
    "<Properties><Application>WPS Office_9.1.0.4550</Application><AppVersion>1.0</AppVersion>"
    "</Properties>";

// Raw deflate data of `text` followed by a block of the reserved type, so that inflating
// gives all of `text` and then fails.
std::string deflateThenBreak(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FULL_FLUSH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out + '\x07';  // final block, type 3: "invalid block type"
}

// A package whose docProps/app.xml holds `text` and breaks off after it.
bool writeBrokenMetadata(const std::string& path, const std::string& text) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  zip_fileinfo info{};
  const std::string raw = deflateThenBreak(text);
  bool ok = zipOpenNewFileInZip2(zip, "docProps/app.xml", &info, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
            zipWriteInFileInZip(zip, raw.data(), static_cast<unsigned>(raw.size())) == ZIP_OK &&
            zipCloseFileInZipRaw(zip, text.size() + 1000,
                                 crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                       static_cast<uInt>(text.size()))) == ZIP_OK;
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Sets the first byte of `member`'s data to a deflate block of the reserved type.
void breakMember(std::string& zip, const std::string& member) {
  const std::string signature("PK\x03\x04", 4);
  const auto word = [&zip](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
  };
  for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
    const std::size_t nameLength = word(at + 26);
    if (zip.compare(at + 30, nameLength, member) == 0)
      zip[at + 30 + nameLength + word(at + 28)] = 7;
  }
}

struct Case {
  const char* name;
  std::vector<ZipMember> members;
  Rows rows;
};

}  // namespace

TEST(PackageReader, GivesTheRowsOfTheCopyUnpackReadProcedure) {
  const std::string longName(256, 'n');
  const std::vector<Case> cases = {
      {"a Microsoft package",
       {{"[Content_Types].xml", "<Types/>"}, {"docProps/app.xml", kWord}},
       {"Microsoft Office Word2016"}},
      {"a WPS package", {{"docProps/app.xml", kWps}}, {"WPS2013"}},
      {"no docProps at all", {{"word/document.xml", "<w/>"}}, {}},
      {"docProps as a file: the folder test passes, nothing can be read",
       {{"docProps", "x"}, {"docProps/app.xml", kWord}},
       {kUnrecognisedRow}},
      {"app.xml as a folder", {{"docProps/app.xml/", "", true}}, {kUnrecognisedRow}},
      {"a folder entry over app.xml leaves the file",
       {{"docProps/app.xml", kWord}, {"docProps/app.xml/", "", true}},
       {"Microsoft Office Word2016"}},
      {"app.xml twice: the later one is read",
       {{"docProps/app.xml", kWord}, {"docProps/app.xml", kWps}},
       {"WPS2013"}},
      {"a name too long for a folder stops before docProps",
       {{longName + "/x", "x"}, {"docProps/app.xml", kWord}},
       {}},
      {"a file name too long stops before docProps",
       {{longName, "x"}, {"docProps/app.xml", kWord}},
       {}},
      {"a file name too long stops after docProps",
       {{"docProps/app.xml", kWord}, {longName, "x"}},
       {"Microsoft Office Word2016"}},
      {"dot components are dropped",
       {{"./docProps/./app.xml", kWord}},
       {"Microsoft Office Word2016"}},
      {"a backslash is no separator", {{"docProps\\app.xml", kWord}}, {}},
      {"names leaving the package are skipped",
       {{"../docProps/app.xml", kWps}, {"docProps/app.xml", kWord}},
       {"Microsoft Office Word2016"}},
  };
  TempDir dir;
  const TempWorkspace workspace(dir / "ws");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string document = dir / "doc.docx";
    ASSERT_TRUE(writeZip(document, c.members));
    EXPECT_EQ(detectPackage(workspace, document, {}).rows, c.rows);
    EXPECT_EQ(detectDocument(document).rows, c.rows);
  }
}

// A member whose data cannot be read stops the unpacking there: before docProps it costs
// the rows, after docProps/app.xml it does not.
TEST(PackageReader, ADamagedMemberStopsWhereTheUnpackingStops) {
  TempDir dir;
  const TempWorkspace workspace(dir / "ws");
  for (const auto& [broken, rows] : {std::pair<std::string, Rows>{"word/document.xml", {}},
                                     {"word/styles.xml", {"Microsoft Office Word2016"}}}) {
    SCOPED_TRACE(broken);
    ASSERT_TRUE(writeZip(dir / "doc.docx", {{"word/document.xml", std::string(3000, 'd')},
                                            {"docProps/app.xml", kWord},
                                            {"word/styles.xml", std::string(3000, 's')}}));
    std::string zip = readFile(dir / "doc.docx");
    breakMember(zip, broken);
    writeFile(dir / "doc.docx", zip);
    EXPECT_EQ(detectPackage(workspace, dir / "doc.docx", {}).rows, rows);
    const DocumentReading reading = detectDocument(dir / "doc.docx");
    EXPECT_EQ(reading.rows, rows);
    EXPECT_EQ(reading.unpacking.status, UnzipStatus::DamagedPackage);
    EXPECT_EQ(reading.status, DocumentReading::Status::Read);
  }
}

// app.xml breaking off part-way is read as far as the unpacking wrote it, whole
// 2048-byte chunks: a complete document followed by white space still gives its row,
// one cut inside its elements does not.
TEST(PackageReader, MetadataThatBreaksOffIsReadAsFarAsItWasWritten) {
  TempDir dir;
  const TempWorkspace workspace(dir / "ws");
  for (const auto& [text, rows] :
       {std::pair<std::string, Rows>{kWord + std::string(5000, ' '), {"Microsoft Office Word2016"}},
        {"<Properties>" + std::string(5000, ' ') +
             "<Application>Microsoft Office Word</Application><AppVersion>16.0000</AppVersion>"
             "</Properties>",
         {kUnrecognisedRow}}}) {
    ASSERT_TRUE(writeBrokenMetadata(dir / "doc.docx", text));
    EXPECT_EQ(detectPackage(workspace, dir / "doc.docx", {}).rows, rows);
    const DocumentReading reading = detectDocument(dir / "doc.docx");
    EXPECT_EQ(reading.rows, rows);
    EXPECT_EQ(reading.unpacking.status, UnzipStatus::DamagedPackage);
  }
}

// The raw values come from app.xml's own elements; a legacy name is not even opened;
// what is not a readable regular file gets no rows and says why.
TEST(PackageReader, ValuesLegacyNamesAndDocumentsThatCannotBeRead) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "w.docx", {{"docProps/app.xml", kWord}}));
  const DocumentReading word = detectDocument(dir / "w.docx");
  EXPECT_EQ(word.application, "Microsoft Office Word");
  EXPECT_EQ(word.appVersion, "16.0000");

  const DocumentReading legacy = detectDocument(dir / "missing.xls");
  EXPECT_EQ(legacy.rows, Rows{kLegacyRow});
  EXPECT_EQ(legacy.status, DocumentReading::Status::Read);

  const DocumentReading missing = detectDocument(dir / "missing.docx");
  EXPECT_EQ(missing.status, DocumentReading::Status::CannotOpen);
  EXPECT_EQ(missing.description(), "cannot open: No such file or directory");

  ASSERT_EQ(::mkfifo((dir / "pipe.docx").c_str(), 0600), 0);
  const DocumentReading pipe = detectDocument(dir / "pipe.docx");
  EXPECT_EQ(pipe.status, DocumentReading::Status::NotARegularFile);
  EXPECT_FALSE(pipe.folder);
  EXPECT_TRUE(pipe.rows.empty());

  writeFile(dir / "garbage.docx", "PK\x03\x04 but nothing more");
  const DocumentReading garbage = detectDocument(dir / "garbage.docx");
  EXPECT_EQ(garbage.status, DocumentReading::Status::Read);
  EXPECT_EQ(garbage.unpacking.status, UnzipStatus::NotAPackage);
  EXPECT_TRUE(garbage.rows.empty());
}
