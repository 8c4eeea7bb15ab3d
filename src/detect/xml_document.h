#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

// The XML document object of the metadata reader and of Form2: a small adapter
// over pugixml that answers in the terms the detection uses (document element,
// child nodes, node name, node text), so that pugixml's naming stays here.
namespace edorix::detect {

// One child node of the document element: its qualified name ("vt:lpstr";
// "#text", "#comment", "#cdata-section"; a processing instruction's target) and
// its text: all text inside it concatenated, leading and trailing white space
// removed.
struct XmlNode {
  std::string name;
  std::string text;
};

class XmlDocument {
 public:
  // Loads the file at `path`. A missing, unreadable, oversized (over kMaxBytes) or
  // not well-formed file gives a document without a document element.
  static XmlDocument load(const std::string& path);
  // Parses `bytes` the same way as load().
  static XmlDocument parse(std::string_view bytes);

  // Files above this size are not parsed: the largest app.xml among 1,432 real
  // packages is 32 KB, and a parsed tree takes several times the file's size.
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;
  ~XmlDocument();

  // True when the file parsed and has an element at its top.
  bool hasDocumentElement() const;
  // The child nodes of the document element in document order: elements,
  // comments, processing instructions, and text and CDATA that is not only white
  // space. Empty without a document element.
  std::vector<XmlNode> childNodes() const;
  // The attribute `attribute` of the first element found by the XPath `xpath`
  // (such as "//a001"); nothing when no element matches, the element lacks the
  // attribute, or the pattern is invalid.
  std::optional<std::string> firstElementAttribute(const std::string& xpath,
                                                   const std::string& attribute) const;
  // For every element found by `xpath`, the text of its first child element named
  // `child` ("" when it has none); empty when nothing matches or the pattern is
  // invalid.
  std::vector<std::string> childElementTexts(const std::string& xpath,
                                             const std::string& child) const;

 private:
  XmlDocument();
  std::unique_ptr<pugi::xml_document> m_document;
  bool m_parsed = false;
};

}  // namespace edorix::detect
