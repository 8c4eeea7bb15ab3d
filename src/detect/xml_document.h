#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The XML document object of the metadata reader and of Form2: a conforming XML
// 1.0 reader with namespaces (expat) that streams the file once and keeps only
// what the detection asks of a document (document element, its child nodes with
// name and text, the elements of one name anywhere), so that expat stays here.
namespace edorix::detect {

// One child node of the document element: its qualified name as written
// ("vt:lpstr"; "#text", "#comment", "#cdata-section"; a processing instruction's
// target) and its text: all text and CDATA inside it concatenated, leading and
// trailing white space removed. Runs of character data that are only white space
// are no text nodes and add nothing.
struct XmlNode {
  std::string name;
  std::string text;
};

// The elements of one qualified name looked for anywhere in the document, the
// document element included (the pattern "//a001" for {"a001", "name"}).
struct ElementProbe {
  std::string element;    // qualified name as written; empty looks for nothing
  std::string attribute;  // the attribute read from the first of them
};

class XmlDocument {
 public:
  // Reads the file at `path` in chunks, in the encoding it declares (UTF-8, UTF-16,
  // or any iconv knows in which ASCII stands for itself), looking for `probe` on
  // the way. A missing, unreadable or not well-formed file (XML 1.0 with
  // namespaces), one in an encoding that cannot be read, one that declares more
  // than kMaxEntityDeclarations entities, breaks the entity amplification limit,
  // or needs more than kMaxHeldBytes held at once gives a document without a
  // document element. Entities declared in the document are expanded; external
  // entities and the external DTD subset are never loaded and add nothing.
  static XmlDocument load(const std::string& path, const ElementProbe& probe = {});
  // Reads the file `name` of the open folder `folderFd` as load() does; a link at
  // `name` is not followed (a document without a document element).
  static XmlDocument load(int folderFd, const std::string& name, const ElementProbe& probe = {});
  // Reads `bytes` the same way as load().
  static XmlDocument parse(std::string_view bytes, const ElementProbe& probe = {});
  // Reads the same way as load() a file of `size` bytes whose bytes `source(buffer,
  // capacity)` gives in order: it answers how many it wrote (capacity while at least
  // that many remain), 0 at the end, or -1 on failure (no document element then).
  static XmlDocument stream(std::size_t size,
                            const std::function<std::ptrdiff_t(char*, std::size_t)>& source,
                            const ElementProbe& probe = {});

  // What one reading may hold at once: the parser's buffers and tables together
  // with the kept nodes. The largest app.xml among 1,432 real packages is 32 KB; a
  // file of any size whose kept nodes stay below this is read.
  static constexpr std::size_t kMaxHeldBytes = std::size_t{16} << 20;
  // Every level of nested entity expansion takes stack in the parser, and a chain
  // can be no deeper than the number of entities declared.
  static constexpr std::size_t kMaxEntityDeclarations = 1000;

  // True when the whole file was read and is well-formed (it then has exactly one
  // element at its top).
  bool hasDocumentElement() const { return m_hasDocumentElement; }
  // The child nodes of the document element in document order: elements,
  // comments, processing instructions, and text and CDATA that is not only white
  // space. Empty without a document element.
  const std::vector<XmlNode>& childNodes() const { return m_childNodes; }
  // How many elements the probe found; 0 without a document element.
  std::size_t probedElements() const { return m_probedElements; }
  // The probe's attribute on the first element found; nothing when no element was
  // found, the first one lacks the attribute, or there is no document element.
  const std::optional<std::string>& probedAttribute() const { return m_probedAttribute; }

 private:
  friend class XmlReader;

  static XmlDocument load(int folderFd, const std::string& name, const ElementProbe& probe,
                          int openFlags);

  bool m_hasDocumentElement = false;
  std::vector<XmlNode> m_childNodes;
  std::size_t m_probedElements = 0;
  std::optional<std::string> m_probedAttribute;
};

}  // namespace edorix::detect
