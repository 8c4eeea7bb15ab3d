#include "detect/metadata.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "support/temp_dir.h"
#include "support/zip_builder.h"

using edorix::detect::ElementProbe;
using edorix::detect::metadataLines;
using edorix::detect::readMetadataLines;
using edorix::detect::XmlDocument;
using Lines = std::vector<std::string>;

namespace {

Lines linesOf(const std::string& xml) { return metadataLines(XmlDocument::parse(xml)); }

// Ten entities, each made of ten of the one before: 10^9 copies of "lol".
std::string billionLaughs() {
  std::string xml = "<!DOCTYPE P [<!ENTITY l0 'lol'>";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY l" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) xml += "&l" + std::to_string(i - 1) + ";";
    xml += "'>";
  }
  return xml + "]><P><A>&l9;</A></P>";
}

// One entity of 64 KiB referenced 4,000 times: 256 MiB from a file of 80 KiB.
std::string quadraticBlowup() {
  std::string xml = "<!DOCTYPE P [<!ENTITY big '" + std::string(64 << 10, 'x') + "'>]><P><A>";
  for (int i = 0; i < 4000; ++i) xml += "&big;";
  return xml + "</A></P>";
}

// `count` entities, each referring to the one before.
std::string entityChain(int count) {
  std::string xml = "<!DOCTYPE P [<!ENTITY e0 'Microsoft'>";
  for (int i = 1; i < count; ++i)
    xml += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
  return xml + "]><P><A>&e" + std::to_string(count - 1) + ";</A></P>";
}

// `ascii` in UTF-16LE behind its byte order mark.
std::string utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// The peak resident memory of this process so far.
long peakKiB() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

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
      {"a document element without children", "<Properties/>", {}},
      {"not well-formed", "<P><A>Microsoft</A>", {}},
      {"no element at all", "<!-- only a comment -->", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.xml), c.lines) << c.what;
}

// XML's four white space characters are trimmed however they are written: a character
// reference is the only way a carriage return reaches the text (the parser turns a
// literal one into a line feed), and an entity may hold white space too.
TEST(MetadataLines, WhiteSpaceWrittenAsReferencesIsTrimmedAtTheEdges) {
  struct Case {
    const char* what;
    std::string xml;
    Lines lines;
  };
  const Case cases[] = {
      {"a carriage return alone is no text node", "<P>&#xD;</P>", {}},
      {"each white space reference alone", "<P>&#x20;&#x9;&#xA;&#32;&#9;&#10;&#13;</P>", {}},
      {"carriage returns around a word",
       "<P><AppVersion>&#xD;16.0&#13;</AppVersion></P>",
       {"2016", "AppVersion:16.0"}},
      {"every kind at both edges, the inner ones kept",
       "<P><A>&#x20;&#x9;&#xD;&#xA;a&#xD;b&#x9;c&#32;&#10;&#9;&#13;</A></P>",
       {"A:a\rb\tc"}},
      {"an element holding only white space references", "<P><A>&#xD;&#x20;</A></P>", {"A:"}},
      {"white space from a declared entity",
       "<!DOCTYPE P [<!ENTITY ws '&#38;#xD;&#38;#x9; '>]><P><A>&ws;x&ws;</A>&ws;</P>",
       {"A:x"}},
      {"references across CDATA and markup",
       "<P><A>&#xD;<![CDATA[ x ]]><B>&#xD;</B>&#13;</A></P>",
       {"A:x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.xml), c.lines) << c.what;
}

// References are replaced as a DOM replaces them: the five predefined entities,
// character references, and entities declared in the document (parameter
// entities too), markup and further references included. Expansions that
// amplify the file past the guard, a chain of entities longer than the parser's
// stack allows, or a recursive entity give no lines.
TEST(MetadataLines, EntitiesAreExpandedWithinLimits) {
  struct Case {
    const char* what;
    std::string xml;
    Lines lines;
  };
  const Case cases[] = {
      {"predefined entities and character references",
       "<P><A>&amp;&lt;&gt;&quot;&apos; &#x4E2D;&#25991;&#10;</A></P>",
       {"A:&<>\"' 中文"}},
      {"an entity declared in the document",
       "<!DOCTYPE Properties [<!ENTITY app 'Microsoft Excel'>]><Properties>"
       "<Application>&app;</Application><AppVersion>14.0</AppVersion></Properties>",
       {"Application:Microsoft Excel", "2010", "AppVersion:14.0"}},
      {"an entity holding markup and a reference declared after it",
       "<!DOCTYPE P [<!ENTITY v '<AppVersion>&n;.0</AppVersion>'><!ENTITY n '16'>]><P>&v;</P>",
       {"2016", "AppVersion:16.0"}},
      {"a parameter entity declaring an entity",
       "<!DOCTYPE P [<!ENTITY % d '<!ENTITY app \"Microsoft\">'> %d;]><P><A>&app;</A></P>",
       {"A:Microsoft"}},
      {"a chain of entities within the limit", entityChain(100), {"A:Microsoft"}},
      {"billion laughs", billionLaughs(), {}},
      {"one large entity referenced many times", quadraticBlowup(), {}},
      {"a chain of entities past the limit", entityChain(100000), {}},
      {"an entity that refers to itself",
       "<!DOCTYPE P [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><P><A>&a;</A></P>",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.xml), c.lines) << c.what;
}

// The text is read in the encoding the document declares, beyond UTF-8 and
// UTF-16 too, and comes out in UTF-8. An encoding the system does not know, or
// one in which ASCII does not stand for itself, cannot be read.
TEST(MetadataLines, TheDeclaredEncodingIsDecoded) {
  struct Case {
    const char* what;
    std::string xml;
    Lines lines;
  };
  const Case cases[] = {
      {"UTF-16", utf16("<P><A>WPS 9.1</A></P>"), {"A:WPS 9.1"}},
      {"ISO-8859-1",
       "<?xml version='1.0' encoding='ISO-8859-1'?><P><A>caf\xE9</A></P>",
       {"A:café"}},
      {"windows-1252",
       "<?xml version='1.0' encoding='windows-1252'?><P><A>Microsoft\xAE</A></P>",
       {"A:Microsoft®"}},
      {"GBK",
       "<?xml version='1.0' encoding='GBK'?><P><A>WPS \xCE\xC4\xD7\xD6</A></P>",
       {"A:WPS 文字"}},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><P><A>\x95\xB6</A></P>", {"A:文"}},
      {"bytes that are no GBK character",
       "<?xml version='1.0' encoding='GBK'?><P><A>WPS \xFF\xFF</A></P>",
       {}},
      {"UTF-7", "<?xml version='1.0' encoding='UTF-7'?><P><A>WPS</A></P>", {}},
      {"an unknown name", "<?xml version='1.0' encoding='x-unknown'?><P><A>WPS</A></P>", {}},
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

// Nothing outside the file is read: an external entity, the external DTD subset
// and an external parameter entity add nothing, and the document is read
// without them.
TEST(ReadMetadataLines, ExternalEntitiesAreNeverLoaded) {
  edorix::test::TempDir dir;
  edorix::test::writeFile(dir / "secret.txt", "Microsoft Excel");
  edorix::test::writeFile(dir / "subset.dtd", "<!ENTITY app 'Microsoft Excel'>");
  const std::string secret = "file://" + (dir / "secret.txt");
  const std::string subset = "file://" + (dir / "subset.dtd");
  const std::string doctypes[] = {
      "<!DOCTYPE P [<!ENTITY app SYSTEM '" + secret + "'>]>",
      "<!DOCTYPE P [<!ENTITY app SYSTEM 'secret.txt'>]>",
      "<!DOCTYPE P SYSTEM '" + subset + "'>",
      "<!DOCTYPE P [<!ENTITY % s SYSTEM '" + subset + "'> %s;]>",
  };
  for (const std::string& doctype : doctypes) {
    edorix::test::writeFile(dir / "app.xml", doctype +
                                                 "<P><Application>&app;</Application>"
                                                 "<AppVersion>14.0</AppVersion></P>");
    EXPECT_EQ(readMetadataLines(dir / "app.xml"),
              (Lines{"Application:", "2010", "AppVersion:14.0"}))
        << doctype;
  }
}

// The file is read in chunks and only the lines are kept: a file of 64 MiB is
// read with little memory, and one whose text alone would take more than the
// reader may hold gives no lines.
TEST(ReadMetadataLines, HoldsLittleWhateverTheFileSize) {
  constexpr std::size_t kFileBytes = std::size_t{64} << 20;
  edorix::test::TempDir dir;
  {
    std::ofstream out(dir / "markup.xml", std::ios::binary);
    out << "<Properties><Application>Microsoft Excel</Application><Pad>";
    const std::string filler = "<x a='attribute'><!-- a comment, not text --></x>\n";
    for (std::size_t written = 0; written < kFileBytes; written += filler.size()) out << filler;
    out << "</Pad><AppVersion>14.0000</AppVersion></Properties>";
  }
  {
    std::ofstream out(dir / "text.xml", std::ios::binary);
    out << "<Properties><Application>Microsoft Excel</Application><Title>";
    const std::string words = std::string(1000, 'w') + "\n";
    for (std::size_t written = 0; written < kFileBytes / 2; written += words.size()) out << words;
    out << "</Title><AppVersion>14.0000</AppVersion></Properties>";
  }
  const long before = peakKiB();
  EXPECT_EQ(readMetadataLines(dir / "markup.xml"),
            (Lines{"Application:Microsoft Excel", "Pad:", "2010", "AppVersion:14.0000"}));
  const long afterMarkup = peakKiB();
  EXPECT_TRUE(readMetadataLines(dir / "text.xml").empty());
  EXPECT_TRUE(linesOf(billionLaughs()).empty());
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the peak figures mean nothing with the address sanitizer's own memory";
#endif
  EXPECT_LT(afterMarkup - before, 8 << 10) << "KiB added to the peak by the 64 MiB file";
  EXPECT_LT(peakKiB() - before, 2 * (XmlDocument::kMaxHeldBytes >> 10)) << "KiB added to the peak";
}

// The look-ups of the inspection window: the elements named a001 anywhere, the
// document element included, and the "name" of the first of them; names are
// qualified names as written.
TEST(XmlDocument, ProbesElementsOfOneNameAnywhere) {
  const ElementProbe a001{"a001", "name"};
  struct Case {
    const char* what;
    std::string xml;
    std::size_t found;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"nested and top level",
       "<root><x><a001 name='first'><icon> i1 </icon></a001></x><a001 name='second'/></root>", 2,
       "first"},
      {"the document element itself", "<a001 name='root'><a001 name='inner'/></a001>", 2, "root"},
      {"the first one lacks the attribute", "<r><a001/><a001 name='second'/></r>", 2, std::nullopt},
      {"the attribute defaulted in the DTD",
       "<!DOCTYPE r [<!ATTLIST a001 name CDATA 'default'>]><r><a001 x='&amp;'/></r>", 1, "default"},
      {"entity in the value",
       "<!DOCTYPE r [<!ENTITY who 'W&#x4E2D;'>]><r><a001 name='&who;&lt;'/></r>", 1, "W中<"},
      {"a prefixed element or attribute is another name",
       "<r xmlns:p='u'><p:a001 name='x'/><a001 p:name='y'/></r>", 1, std::nullopt},
      {"none", "<r><a0010 name='x'/></r>", 0, std::nullopt},
      {"not well-formed after the element", "<r><a001 name='x'/></r><junk/>", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto document = XmlDocument::parse(c.xml, a001);
    EXPECT_EQ(document.probedElements(), c.found) << c.what;
    EXPECT_EQ(document.probedAttribute(), c.name) << c.what;
  }
  EXPECT_EQ(XmlDocument::parse("<a001 name='x'/>").probedElements(), 0u) << "no probe given";
}
