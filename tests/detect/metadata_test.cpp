#include "detect/metadata.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

using edorix::detect::metadataLines;
using edorix::detect::readMetadataLines;
using edorix::detect::XmlDocument;
using Lines = std::vector<std::string>;

namespace {

Lines linesOf(const std::string& xml) { return metadataLines(XmlDocument::parse(xml)); }

}  // namespace

// The lines follow the child nodes of the document element: qualified names,
// all descendant text concatenated and trimmed, comments, processing
// instructions, text and CDATA (white space alone is no node), markers first.
TEST(MetadataLines, OneLinePerChildNodeWithItsMarkersBefore) {
  struct Case {
    const char* what;
    std::string xml;
    Lines lines;
  };
  const Case cases[] = {
      {"the usual two children",
       edorix::test::appXml("Microsoft Excel", "15.0140"),
       {"Application:Microsoft Excel", "DocSecurity:0", "2010", "2013", "AppVersion:15.0140"}},
      {"markers in their fixed order",
       "<P><AppVersion>16.12</AppVersion></P>",
       {"2007", "2016", "AppVersion:16.12"}},
      {"nested text concatenated, trimmed, with qualified names",
       "<ap:P xmlns:ap='x' xmlns:vt='y'><ap:Titles>\n  <vt:vector><vt:lpstr>Sheet1</vt:lpstr>"
       "<vt:lpstr> Chart </vt:lpstr></vt:vector>\n</ap:Titles></ap:P>",
       {"ap:Titles:Sheet1 Chart"}},
      {"comments, processing instructions, text and CDATA",
       "<P>\n  <!-- saved by 12 -->\n  <?mso-app Word?>\n  loose text \n"
       "  <![CDATA[ raw <data> ]]><![CDATA[   ]]>\n  <E><![CDATA[in]]>side</E></P>",
       {"2007", "#comment:saved by 12", "mso-app:Word", "#text:loose text",
        "#cdata-section:raw <data>", "E:inside"}},
      {"predefined entities are decoded, others are never expanded",
       "<!DOCTYPE P [<!ENTITY big 'Microsoft'>]><P><A>&amp;&#x4E2D;&big;</A></P>",
       {"A:&中&big;"}},
      {"a document element without children", "<Properties/>", {}},
      {"not well-formed", "<P><A>Microsoft</A>", {}},
      {"no element at all", "<!-- only a comment -->", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.xml), c.lines) << c.what;
}

TEST(ReadMetadataLines, ReadsTheFileAndGivesNothingWhenItIsMissing) {
  edorix::test::TempDir dir;
  edorix::test::writeFile(dir / "app.xml", edorix::test::appXml("WPS Office", "9.1.0.4953"));
  EXPECT_EQ(readMetadataLines(dir / "app.xml"),
            (Lines{"Application:WPS Office", "DocSecurity:0", "AppVersion:9.1.0.4953"}));
  EXPECT_TRUE(readMetadataLines(dir / "missing.xml").empty());
  EXPECT_TRUE(readMetadataLines(dir.path()).empty());  // a folder is no file
}

// The look-ups of the inspection window: the first a001's "name", and the text
// of the "icon" child of every a001.
TEST(XmlDocument, FindsA001ElementsAnywhere) {
  const auto document = XmlDocument::parse(
      "<root><x><a001 name='first'><icon> i1 </icon></a001></x><a001 name='second'/></root>");
  EXPECT_EQ(document.firstElementAttribute("//a001", "name"), "first");
  EXPECT_EQ(document.childElementTexts("//a001", "icon"), (Lines{"i1", ""}));
  EXPECT_EQ(document.firstElementAttribute("//a001", "missing"), std::nullopt);
  EXPECT_EQ(document.firstElementAttribute("//none", "name"), std::nullopt);
  EXPECT_EQ(document.firstElementAttribute("//[", "name"), std::nullopt);  // invalid pattern
  EXPECT_EQ(XmlDocument::parse("<broken").firstElementAttribute("//a001", "name"), std::nullopt);
}
