#include "detect/detect_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "detect/classify.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;
using namespace edorix::detect;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;
using Lines = std::vector<std::string>;

namespace {

// Everything below the workspace root, relative, links not followed.
Lines treeOf(const std::string& folder) {
  Lines items;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    items.push_back(fs::relative(it->path(), folder).string());
  return items;
}

// Counts the pauses and notes what the unpacking notice saw.
struct Recorder {
  int pausesBeforeUnpacking = 0;
  int pausesAfterUnpacking = 0;
  bool unpacked = false;
  std::string noticePath;
  std::string copyAtNotice;

  DetectHooks hooks() {
    return {[this] { ++(unpacked ? pausesAfterUnpacking : pausesBeforeUnpacking); },
            [this](const std::string& copy) {
              unpacked = true;
              noticePath = copy;
              copyAtNotice = readFile(copy);
            }};
  }
};

}  // namespace

// Real documents of tests/fixtures, copied beside the test: each gets the rows of
// its own app.xml, the user's file stays byte for byte (and time stamp) as it
// was, and the workspace is empty afterwards (the empty UnpackFolder remains).
TEST(DetectPackage, RealDocumentsGetTheirRowsAndStayUntouched) {
  ASSERT_FALSE(edorix::test::fixturesFolder().empty()) << "EDORIX_FIXTURES names no folder";
  struct Case {
    const char* document;
    Lines rows;
  };
  const Case cases[] = {
      {"python-docx/doc-default.docx", {"Microsoft Macintosh Word2010"}},
      {"XlsxWriter/button07.xlsm", {"Microsoft Excel2007"}},
      {"tika/testWPSAttachment.docx", {"WPS2007"}},  // WPS Office_11.1.0.10700: "1.0" wins
      {"poi-tl/627.docx", {"WPS---"}},
      {"easyexcel/t02.xlsx", {kUnrecognisedRow}},  // "WPS 表格" is not the second-to-last line
  };
  TempDir dir;
  const TempWorkspace ws(dir / "cache/Tarnwellsoft/edorixtemp");  // not there yet
  for (const Case& c : cases) {
    const std::string document = dir / fs::path(c.document).filename().string();
    fs::copy_file(edorix::test::fixture(c.document), document);
    const std::string before = readFile(document);
    struct stat statBefore {};
    ::stat(document.c_str(), &statBefore);
    Recorder recorder;

    const PackageOutcome outcome = detectPackage(ws, document, recorder.hooks());

    EXPECT_TRUE(outcome.hasMetadata) << c.document;
    EXPECT_EQ(outcome.rows, c.rows) << c.document;
    EXPECT_EQ(recorder.pausesBeforeUnpacking, 10);
    EXPECT_EQ(recorder.pausesAfterUnpacking, 10);
    EXPECT_EQ(recorder.noticePath, ws.packageCopy());
    EXPECT_EQ(recorder.copyAtNotice, before) << "the copy is complete before unpacking";
    EXPECT_EQ(readFile(document), before) << c.document;
    struct stat statAfter {};
    ::stat(document.c_str(), &statAfter);
    EXPECT_EQ(statAfter.st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
    EXPECT_EQ(statAfter.st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
    EXPECT_EQ(treeOf(ws.workFolder()), Lines{"twaa"}) << c.document;
  }
}

// A document deleted after it was listed, a legacy file under a package ending,
// and an empty file yield no MetadataFolder and so no rows.
TEST(DetectPackage, NoRowsWithoutAMetadataFolder) {
  TempDir dir;
  const TempWorkspace ws(dir / "ws");
  writeFile(dir / "legacy.Doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  writeFile(dir / "empty.xlsx", "");
  ASSERT_TRUE(edorix::test::writeZip(dir / "nometa.docx", {{"word/document.xml", "<w/>"}}));
  for (const char* name : {"deleted.docx", "legacy.Doc", "empty.xlsx", "nometa.docx"}) {
    Recorder recorder;
    const PackageOutcome outcome = detectPackage(ws, dir / name, recorder.hooks());
    EXPECT_FALSE(outcome.hasMetadata) << name;
    EXPECT_TRUE(outcome.rows.empty()) << name;
    EXPECT_EQ(recorder.pausesBeforeUnpacking + recorder.pausesAfterUnpacking, 20) << name;
    EXPECT_FALSE(fs::exists(ws.packageCopy())) << name;
    EXPECT_FALSE(fs::exists(ws.metadataFolder())) << name;
  }
}

// Leftovers of a run cut short (a read-only file in the UnpackFolder, an old
// PackageCopy, a stale docProps) are cleared before the next document, so they
// neither survive nor lend it metadata.
TEST(DetectPackage, LeftoversOfAnEarlierRunAreClearedFirst) {
  TempDir dir;
  const TempWorkspace ws(dir / "ws");
  writeFile(ws.packageCopy(), "old copy");
  writeFile(ws.metadataFile(), edorix::test::appXml("Microsoft Excel", "14.0"));
  writeFile(ws.unpackFolder() + "/stale.xml", "s");
  ::chmod((ws.unpackFolder() + "/stale.xml").c_str(), 0400);

  EXPECT_TRUE(detectPackage(ws, dir / "deleted.xlsx", {}).rows.empty());
  EXPECT_EQ(treeOf(ws.workFolder()), Lines{"twaa"});
}

// A package whose docProps folder lacks app.xml is classified from no lines.
TEST(DetectPackage, AMetadataFolderWithoutItsFileIsUnrecognised) {
  TempDir dir;
  const TempWorkspace ws(dir / "ws");
  ASSERT_TRUE(edorix::test::writeZip(dir / "p.pptx", {{"docProps/core.xml", "<c/>"}}));
  const PackageOutcome outcome = detectPackage(ws, dir / "p.pptx", {});
  EXPECT_TRUE(outcome.hasMetadata);
  EXPECT_TRUE(outcome.metadataLines.empty());
  EXPECT_EQ(outcome.rows, Lines{kUnrecognisedRow});
}

namespace {

// Sets the CRC of `member` to a wrong value in both of its headers, so that only
// the check after reading its data can notice.
void spoilCrc(std::string& zip, const std::string& member) {
  for (const auto& [signature, crcOffset] :
       {std::pair<std::string, std::size_t>{"PK\x03\x04", 14}, {"PK\x01\x02", 16}}) {
    for (auto at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
      const std::size_t nameOffset = signature[2] == '\x03' ? 30 : 46;
      if (zip.compare(at + nameOffset, member.size(), member) != 0) continue;
      zip[at + crcOffset] = static_cast<char>(zip[at + crcOffset] ^ 0x5a);
    }
  }
}

}  // namespace

// A member whose checksum does not match its data is still unpacked, and so is
// everything after it: the document gets its row.
TEST(DetectPackage, AWrongChecksumBeforeTheMetadataDoesNotCostTheRow) {
  TempDir dir;
  ASSERT_TRUE(edorix::test::writeZip(
      dir / "doc.docx",
      {{"[Content_Types].xml", "<Types/>"},
       {"docProps/app.xml", edorix::test::appXml("Microsoft Office Word", "16.0000")}}));
  std::string zip = readFile(dir / "doc.docx");
  spoilCrc(zip, "[Content_Types].xml");
  writeFile(dir / "doc.docx", zip);

  const auto outcome = detectPackage(TempWorkspace(dir / "ws"), dir / "doc.docx", {});
  EXPECT_EQ(outcome.rows, Lines{"Microsoft Office Word2016"});
}

// Links planted at the workspace's fixed paths are removed as themselves: the
// document is detected in a real UnpackFolder, and nothing the links point to is
// written or deleted.
TEST(DetectPackage, PlantedLinksAtTheWorkspacePathsAreNeverFollowed) {
  for (const char* planted : {"twaa", "twaa.zip"}) {
    SCOPED_TRACE(planted);
    TempDir dir;
    writeFile(dir / "victim/keep.txt", "keep");
    writeFile(dir / "victim/docProps/app.xml", "mine");
    edorix::test::writeOfficePackage(dir / "doc.xlsx",
                                     edorix::test::appXml("Microsoft Excel", "15.0300"));
    const TempWorkspace workspace(dir / "ws");
    fs::create_directories(workspace.workFolder());
    fs::create_symlink(std::string(planted) == "twaa" ? dir / "victim" : dir / "victim/keep.txt",
                       dir / ("ws/" + std::string(planted)));
    const Lines before = treeOf(dir / "victim");

    const auto outcome = detectPackage(workspace, dir / "doc.xlsx", {});

    EXPECT_EQ(outcome.rows, Lines{"Microsoft Excel2013"});
    EXPECT_EQ(treeOf(dir / "victim"), before);
    EXPECT_EQ(readFile(dir / "victim/keep.txt"), "keep");
    EXPECT_EQ(readFile(dir / "victim/docProps/app.xml"), "mine");
    EXPECT_FALSE(fs::is_symlink(workspace.unpackFolder()));
    EXPECT_TRUE(fs::is_directory(workspace.unpackFolder()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(workspace.packageCopy())));
  }
}

// Each app.xml differs from a well-formed one by one fault a lenient reader would
// step over to find "Microsoft Excel" and 14.0000. None is well-formed XML 1.0
// with namespaces, so none has a document element: no lines, and the row of an
// unrecognised document.
TEST(DetectPackage, MetadataThatIsNotWellFormedIsUnrecognised) {
  using edorix::test::appXml;
  const std::string good = appXml("Microsoft Excel", "14.0000");
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string xml = good;
    return xml.replace(xml.find(from), from.size(), to);
  };
  const std::string application = "<Application>Microsoft Excel</Application>";
  struct Case {
    const char* what;
    std::string xml;
  };
  const Case cases[] = {
      {"an unescaped &", appXml("Microsoft & Excel", "14.0000")},
      {"an undeclared entity", appXml("Microsoft&nbsp;Excel", "14.0000")},
      {"junk after the document element", good + "junk"},
      {"a second element at the top", good + "<Properties/>"},
      {"a duplicate attribute", replaced("<Properties ", "<Properties a='1' a='2' ")},
      {"one attribute through two prefixes",
       replaced("<Properties ", "<Properties xmlns:a='u' xmlns:b='u' a:x='1' b:x='2' ")},
      {"an undeclared prefix",
       replaced(application, "<ap:Application>Microsoft Excel</ap:Application>")},
      {"a prefix bound to nothing", replaced("<Properties ", "<Properties xmlns:ap='' ")},
      {"mismatched tags", replaced("</Application>", "</Applicaton>")},
      {"a truncated file", good.substr(0, good.size() - 20)},
      {"an unquoted attribute value", replaced("<Properties ", "<Properties a=1 ")},
      {"a < in an attribute value", replaced("<Properties ", "<Properties a='<' ")},
      {"a control character", appXml("Microsoft\x01 Excel", "14.0000")},
      {"bytes that are not UTF-8", appXml("Microsoft \xC3\x28 Excel", "14.0000")},
      {"an XML declaration not at the start", "\n" + good},
      {"an unknown encoding", replaced("UTF-8", "x-unknown")},
  };
  TempDir dir;
  const TempWorkspace ws(dir / "ws");
  ASSERT_TRUE(edorix::test::writeOfficePackage(dir / "good.xlsx", good));
  EXPECT_EQ(detectPackage(ws, dir / "good.xlsx", {}).rows, Lines{"Microsoft Excel2010"});
  for (const Case& c : cases) {
    ASSERT_TRUE(edorix::test::writeOfficePackage(dir / "bad.xlsx", c.xml)) << c.what;
    const PackageOutcome outcome = detectPackage(ws, dir / "bad.xlsx", {});
    EXPECT_TRUE(outcome.hasMetadata) << c.what;
    EXPECT_TRUE(outcome.metadataLines.empty()) << c.what;
    EXPECT_EQ(outcome.rows, Lines{kUnrecognisedRow}) << c.what;
  }
}
