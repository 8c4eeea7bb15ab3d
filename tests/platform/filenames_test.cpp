// File names carried between the file system's bytes and the window's texts.
#include "platform/ui/filenames.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "support/temp_dir.h"

namespace {

using edorix::platform::ui::existingShownPath;
using edorix::platform::ui::fileNameBytes;
using edorix::platform::ui::fileNameText;
using edorix::platform::ui::localFileText;
using edorix::test::TempDir;
using edorix::test::writeFile;

const QChar kReplacement(0xFFFD);

// A text of the given UTF-16 units, unpaired surrogates kept.
QString units(std::initializer_list<char16_t> list) {
  QString text;
  for (const char16_t unit : list) text += QChar(unit);
  return text;
}

// Every byte string comes back unchanged, whatever is not valid UTF-8 in it.
TEST(FileNames, BytesComeBackUnchanged) {
  const std::string names[] = {
      "report.xlsx",
      "报告 2024.docx",
      "\xF0\x9F\x93\x84 emoji.docx",
      "caf\xE9.docx",
      "\x80\xBF lone continuations",
      "truncated \xE4\xB8",
      "overlong \xC0\xAF and \xE0\x80\xAF",
      "encoded surrogate \xED\xB2\x80",
      "beyond \xF4\x90\x80\x80",
      "\xFF\xFE",
      "caf\xEF\xBF\xBD.docx",
      "",
  };
  for (const std::string& name : names)
    EXPECT_EQ(fileNameBytes(fileNameText(name)), name) << fileNameText(name).toStdString();
}

// Valid UTF-8 reads as itself; each undecodable byte becomes one reserved code point,
// so the name differs from its namesake that really holds the replacement character.
TEST(FileNames, UndecodableBytesAreReservedCodePoints) {
  EXPECT_EQ(fileNameText("报告.docx"), QString::fromUtf8("报告.docx"));
  EXPECT_EQ(fileNameText("\xF0\x9F\x93\x84"), QString::fromUtf8("\xF0\x9F\x93\x84"));
  const QString latin1 = fileNameText("caf\xE9.docx");
  EXPECT_EQ(latin1, QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".docx"));
  EXPECT_EQ(fileNameText("\xE4\xB8x"), units({0xDCE4, 0xDCB8, u'x'}));
  const QString namesake = fileNameText("caf\xEF\xBF\xBD.docx");
  EXPECT_EQ(namesake, QStringLiteral("caf") + kReplacement + QStringLiteral(".docx"));
  EXPECT_NE(latin1, namesake);
  // A text no file name gives: an unpaired surrogate outside the reserved range.
  EXPECT_EQ(fileNameBytes(units({u'a', 0xD800, u'b', 0xDC10})),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

// An undecodable byte is drawn as the replacement mark, just as its namesake is.
TEST(FileNames, UndecodableByteDrawsAsReplacementMark) {
  auto draw = [](const QString& text) {
    QImage image(240, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(4, 28, text);
    return image;
  };
  const QImage latin1 = draw(fileNameText("caf\xE9.docx"));
  EXPECT_EQ(latin1, draw(QStringLiteral("caf") + kReplacement + QStringLiteral(".docx")));
  EXPECT_NE(latin1, draw(QStringLiteral("caf.docx")));
}

TEST(FileNames, LocalFileUrlsGiveTheirBytes) {
  struct Case {
    QUrl url;
    std::string bytes;
  };
  const Case cases[] = {
      {QUrl::fromEncoded("file:///tmp/caf%E9.docx"), "/tmp/caf\xE9.docx"},
      {QUrl::fromEncoded("file:///tmp/caf%EF%BF%BD.docx"), "/tmp/caf\xEF\xBF\xBD.docx"},
      {QUrl::fromLocalFile(QString::fromUtf8("/tmp/报告 100%#?.docx")), "/tmp/报告 100%#?.docx"},
      {QUrl::fromEncoded("file://localhost/tmp/a.xls"), "/tmp/a.xls"},
      {QUrl::fromEncoded("file://server/share/a.xls"), "//server/share/a.xls"},
      {QUrl::fromEncoded("https://example.org/a.xls"), ""},
      {QUrl(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fileNameBytes(localFileText(c.url)), c.bytes) << c.url.toString().toStdString();
}

// A dialog that showed undecodable bytes as U+FFFD: the one file that shows that way is
// found, also below a folder whose name shows that way; a path that exists as shown, or
// that several names could stand for, stays as it is.
TEST(FileNames, ShownPathsLeadToTheFileThatShowsThatWay) {
  TempDir dir;
  writeFile(dir / "caf\xE9.docx", "x");
  writeFile(dir / "d\xFF/b\xE9.xls", "x");
  writeFile(dir / "two/\xE9.xls", "x");
  writeFile(dir / "two/\xFF.xls", "x");
  writeFile(dir / "both/caf\xE9.docx", "x");
  writeFile(dir / "both/caf\xEF\xBF\xBD.docx", "x");
  const QString base = fileNameText(dir.path());
  const QString mark = kReplacement;
  struct Case {
    QString shown;
    std::string found;
  };
  const Case cases[] = {
      {base + "/caf" + mark + ".docx", dir / "caf\xE9.docx"},
      {base + "/d" + mark + "/b" + mark + ".xls", dir / "d\xFF/b\xE9.xls"},
      {base + "/d" + mark, dir / "d\xFF"},
      {base + "/two/" + mark + ".xls", dir / "two/\xEF\xBF\xBD.xls"},
      {base + "/both/caf" + mark + ".docx", dir / "both/caf\xEF\xBF\xBD.docx"},
      {base + "/missing" + mark + ".docx", dir / "missing\xEF\xBF\xBD.docx"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fileNameBytes(existingShownPath(c.shown)), c.found) << c.shown.toStdString();
}

}  // namespace
