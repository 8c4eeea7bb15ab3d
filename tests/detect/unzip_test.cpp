#include "detect/unzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace fs = std::filesystem;
using edorix::detect::UnzipLimits;
using edorix::detect::UnzipStatus;
using edorix::detect::UnzipToFolder;
using edorix::test::readFile;
using edorix::test::TempDir;
using edorix::test::writeFile;
using edorix::test::writeZip;
using edorix::test::ZipMember;

namespace {

// Every file and folder below `folder`, relative, links not followed.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> items;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    items.push_back(fs::relative(it->path(), folder).string() + (it->is_directory() ? "/" : ""));
  std::sort(items.begin(), items.end());
  return items;
}

std::string bytes(std::size_t count) {
  std::string data(count, '\0');
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>('a' + i % 23);
  return data;
}

}  // namespace

// Members land at their paths below the destination with exactly their bytes:
// chunk edges (0, 2048, 5000 bytes), a root member, a nested folder made on the way.
TEST(UnzipToFolder, WritesEveryMemberWithItsExactBytes) {
  TempDir dir;
  const std::vector<ZipMember> members = {{"[Content_Types].xml", "<Types/>"},
                                          {"empty.bin", ""},
                                          {"word/media/full.bin", bytes(2048)},
                                          {"word/media/long.bin", bytes(5000)},
                                          {"docProps/app.xml", "<Properties/>"}};
  ASSERT_TRUE(writeZip(dir / "p.zip", members));

  const auto result = UnzipToFolder(dir / "out", dir / "p.zip");

  EXPECT_TRUE(result.ok()) << result.description();
  EXPECT_EQ(result.filesWritten, 5);
  for (const auto& member : members) {
    EXPECT_TRUE(fs::is_regular_file(dir / ("out/" + member.name))) << member.name;
    EXPECT_EQ(readFile(dir / ("out/" + member.name)), member.data) << member.name;
  }
  EXPECT_EQ(treeOf(dir / "out"),
            (std::vector<std::string>{"[Content_Types].xml", "docProps/", "docProps/app.xml",
                                      "empty.bin", "word/", "word/media/", "word/media/full.bin",
                                      "word/media/long.bin"}));
}

TEST(UnzipToFolder, CreatesAMissingDestinationWithItsParents) {
  TempDir dir;
  ASSERT_TRUE(edorix::test::writeOfficePackage(dir / "p.zip", "<Properties/>"));
  EXPECT_TRUE(UnzipToFolder(dir / "a/b/c", dir / "p.zip").ok());
  EXPECT_EQ(readFile(dir / "a/b/c/docProps/app.xml"), "<Properties/>");
}

// A legacy binary document, an empty file or a missing one is no zip package:
// nothing is created, not even the destination.
TEST(UnzipToFolder, CreatesNothingForAFileThatIsNotAZip) {
  TempDir dir;
  writeFile(dir / "legacy.Doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + bytes(600));
  writeFile(dir / "empty.docx", "");
  for (const char* name : {"legacy.Doc", "empty.docx", "missing.docx"}) {
    const auto result = UnzipToFolder(dir / "out/deeper", dir / name);
    EXPECT_EQ(result.status, UnzipStatus::NotAPackage) << name;
    EXPECT_FALSE(fs::exists(dir / "out")) << name;
  }
}

// A hostile name never places a file outside the destination; it is skipped and
// the members after it are still extracted.
TEST(UnzipToFolder, SkipsMembersOutsideTheDestination) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "p.zip", {{"../escaped.txt", "x"},
                                       {"docProps/../../escaped2.txt", "x"},
                                       {"/tmp/edorix-absolute-escape.txt", "x"},
                                       {"C:/escaped3.txt", "x"},
                                       {"c:escaped4.txt", "x"},
                                       {"docProps/app.xml", "<Properties/>"}}));

  const auto result = UnzipToFolder(dir / "box/out", dir / "p.zip");

  EXPECT_TRUE(result.ok()) << result.description();
  EXPECT_EQ(result.membersSkipped, 5);
  EXPECT_EQ(treeOf(dir / "box"),
            (std::vector<std::string>{"out/", "out/docProps/", "out/docProps/app.xml"}));
  EXPECT_FALSE(fs::exists("/tmp/edorix-absolute-escape.txt"));
  EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
}

// Links left in the unpack folder are never written through: a link where a
// file goes is replaced by the file; a link where a folder goes stops extraction.
TEST(UnzipToFolder, NeverWritesThroughALinkInTheDestination) {
  TempDir dir;
  writeFile(dir / "victim/file.txt", "precious");
  fs::create_directories(dir / "victim/folder");
  fs::create_directories(dir / "out");
  fs::create_symlink(dir / "victim/file.txt", dir / "out/[Content_Types].xml");
  fs::create_symlink(dir / "victim/folder", dir / "out/docProps");
  ASSERT_TRUE(edorix::test::writeOfficePackage(dir / "p.zip", "<Properties/>"));

  const auto result = UnzipToFolder(dir / "out", dir / "p.zip");

  EXPECT_EQ(result.status, UnzipStatus::OutputFailed);
  EXPECT_EQ(result.member, "docProps/app.xml");
  EXPECT_EQ(readFile(dir / "victim/file.txt"), "precious");
  EXPECT_TRUE(fs::is_empty(dir / "victim/folder"));
  EXPECT_FALSE(fs::is_symlink(dir / "out/[Content_Types].xml"));
  EXPECT_EQ(readFile(dir / "out/[Content_Types].xml"), "<Types/>");
}

// A folder entry makes its folder and no file, whether it carries the directory
// attribute (0x10) or, as zips made on Unix do, only a name ending in "/".
TEST(UnzipToFolder, FolderEntries) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "p.zip",
                       {{"docProps/", "", true}, {"a.xml", "a"}, {"plain/", ""}, {"b.xml", "b"}}));
  const auto result = UnzipToFolder(dir / "out", dir / "p.zip");
  EXPECT_EQ(result.status, UnzipStatus::Ok) << result.description();
  EXPECT_EQ(treeOf(dir / "out"),
            (std::vector<std::string>{"a.xml", "b.xml", "docProps/", "plain/"}));
}

// Damaged member data stops extraction at that member; earlier members stay.
TEST(UnzipToFolder, StopsAtADamagedMember) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "p.zip", {{"first.xml", bytes(3000)}, {"second.xml", bytes(9000)}}));
  std::string zip = readFile(dir / "p.zip");
  // The second member's data follows its local header: 30 bytes, the name, the extra field.
  const auto name = zip.find("second.xml");
  const auto extra =
      static_cast<unsigned char>(zip[name - 2]) | static_cast<unsigned char>(zip[name - 1]) << 8;
  const auto second = name + 10 + extra;
  for (std::size_t i = second; i < second + 40; ++i) zip[i] = static_cast<char>(~zip[i]);
  writeFile(dir / "p.zip", zip);

  const auto result = UnzipToFolder(dir / "out", dir / "p.zip");

  EXPECT_EQ(result.status, UnzipStatus::DamagedPackage) << result.description();
  EXPECT_EQ(result.member, "second.xml");
  EXPECT_EQ(readFile(dir / "out/first.xml"), bytes(3000));
}

// A package whose members would expand beyond the bound is cut off there like a
// damaged one; members before the bound stay. At the bound exactly is fine.
TEST(UnzipToFolder, CutsOffAtTheExpansionBound) {
  TempDir dir;
  ASSERT_TRUE(
      writeZip(dir / "p.zip", {{"docProps/app.xml", bytes(1000)}, {"big.bin", bytes(9000)}}));
  const auto packageSize = static_cast<std::uint64_t>(fs::file_size(dir / "p.zip"));
  // Three entries (a folder, two files) at 100 each and 10000 bytes, with the
  // package's own size once.
  UnzipLimits limits{3 * 100 + 10000 - packageSize, 1, 100};

  EXPECT_TRUE(UnzipToFolder(dir / "fits", dir / "p.zip", limits).ok());

  limits.floorBytes -= 1;
  const auto cut = UnzipToFolder(dir / "cut", dir / "p.zip", limits);
  EXPECT_EQ(cut.status, UnzipStatus::ExpansionBound);
  EXPECT_EQ(cut.member, "big.bin");
  EXPECT_EQ(readFile(dir / "cut/docProps/app.xml"), bytes(1000));
  EXPECT_LT(fs::file_size(dir / "cut/big.bin"), 9000u);
}

// The real bound stops a deflate bomb (96 MiB of zeros in a package of about
// 100 KB) long before it fills the disk.
TEST(UnzipToFolder, StopsADeflateBombWithTheDefaultBound) {
  TempDir dir;
  ASSERT_TRUE(
      writeZip(dir / "bomb.zip", {{"docProps/app.xml", "<Properties/>"},
                                  {"xl/bomb.xml", std::string(std::size_t{96} << 20, '\0')}}));
  const auto result = UnzipToFolder(dir / "out", dir / "bomb.zip");
  EXPECT_EQ(result.status, UnzipStatus::ExpansionBound);
  const UnzipLimits limits;
  EXPECT_LE(result.bytesWritten,
            limits.floorBytes + limits.ratio * fs::file_size(dir / "bomb.zip"));
  EXPECT_TRUE(fs::exists(dir / "out/docProps/app.xml"));
}

// A folder the budget cannot pay for is not left behind: nothing on disk goes past
// the bound.
TEST(UnzipToFolder, NoFolderStaysPastTheBound) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "p.zip", {{"a.xml", bytes(100)}, {"sub/b.xml", bytes(100)}}));
  const auto packageSize = static_cast<std::uint64_t>(fs::file_size(dir / "p.zip"));
  // Room for one entry and its bytes, not for the folder of the second member.
  const UnzipLimits limits{1000 + 100 - packageSize, 1, 1000};
  const auto result = UnzipToFolder(dir / "out", dir / "p.zip", limits);
  EXPECT_EQ(result.status, UnzipStatus::ExpansionBound);
  EXPECT_EQ(result.member, "sub/b.xml");
  EXPECT_EQ(treeOf(dir / "out"), std::vector<std::string>{"a.xml"});
}

// A hole in front of the zip costs no disk and cannot raise the bound: the bound
// counts the package at its allocated size, not at its 2 GiB apparent size.
TEST(UnzipToFolder, ASparseHoleInFrontOfABombDoesNotRaiseTheBound) {
  TempDir dir;
  ASSERT_TRUE(
      writeZip(dir / "bomb.zip", {{"xl/bomb.xml", std::string(std::size_t{32} << 20, '\0')}}));
  const std::string zip = readFile(dir / "bomb.zip");
  {
    std::ofstream out(dir / "holed.zip", std::ios::binary);
    out.seekp(std::streamoff{2} << 30);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
  }
  const UnzipLimits limits{std::uint64_t{1} << 20, 100, 4096};
  const auto result = UnzipToFolder(dir / "out", dir / "holed.zip", limits);
  EXPECT_EQ(result.status, UnzipStatus::ExpansionBound) << result.description();
  EXPECT_LE(result.bytesWritten, limits.floorBytes + limits.ratio * (zip.size() + 8192));
}

// A link standing at the destination itself is not unpacked through.
TEST(UnzipToFolder, DoesNotFollowALinkAtTheDestination) {
  TempDir dir;
  ASSERT_TRUE(writeZip(dir / "p.zip", {{"a.xml", "a"}}));
  fs::create_directories(dir / "victim");
  fs::create_symlink(dir / "victim", dir / "out");
  EXPECT_EQ(UnzipToFolder(dir / "out", dir / "p.zip").status, UnzipStatus::DestinationUnavailable);
  EXPECT_TRUE(fs::is_empty(dir / "victim"));
}
