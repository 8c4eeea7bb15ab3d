#include "detect/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <pugixml.hpp>

#include <cerrno>

#include "platform/fs.h"

namespace edorix::detect {

namespace {

// Comments and processing instructions are child nodes too. No option here
// reads a DTD or expands an entity other than the five predefined ones: pugixml
// has no way to do either.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool onlySpace(std::string_view text) {
  for (char c : text)
    if (!isXmlSpace(c)) return false;
  return true;
}

bool isText(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// All text and CDATA below `element`, in document order. Walks without recursion,
// so deeply nested files cannot exhaust the stack.
std::string descendantText(const pugi::xml_node& element) {
  std::string text;
  pugi::xml_node node = element.first_child();
  while (node && node != element) {
    if (isText(node)) text += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != element && !node.next_sibling()) node = node.parent();
    if (node != element) node = node.next_sibling();
  }
  return text;
}

std::string nodeName(const pugi::xml_node& node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    default:
      return node.name();
  }
}

pugi::xml_node documentElementOf(const pugi::xml_document& document) {
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_element) return node;
  return {};
}

// The elements an XPath finds; empty when the pattern is invalid.
pugi::xpath_node_set select(const pugi::xml_document& document, const std::string& xpath) {
  try {
    return document.select_nodes(xpath.c_str());
  } catch (const pugi::xpath_exception&) {
    return {};
  }
}

}  // namespace

XmlDocument::XmlDocument() : m_document(std::make_unique<pugi::xml_document>()) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::load(const std::string& path) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > kMaxBytes)
    return XmlDocument();
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return XmlDocument();
    done += static_cast<std::size_t>(n);
  }
  return parse(bytes);
}

XmlDocument XmlDocument::parse(std::string_view bytes) {
  XmlDocument document;
  if (bytes.size() > kMaxBytes) return document;
  const pugi::xml_parse_result result =
      document.m_document->load_buffer(bytes.data(), bytes.size(), kParseOptions);
  document.m_parsed = static_cast<bool>(result);
  return document;
}

bool XmlDocument::hasDocumentElement() const { return m_parsed && documentElementOf(*m_document); }

std::vector<XmlNode> XmlDocument::childNodes() const {
  std::vector<XmlNode> nodes;
  if (!m_parsed) return nodes;
  const pugi::xml_node root = documentElementOf(*m_document);
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    std::string text;
    if (child.type() == pugi::node_element) {
      text = descendantText(child);
    } else {
      if (isText(child) && onlySpace(child.value())) continue;
      text = child.value();
    }
    nodes.push_back({nodeName(child), trimmed(text)});
  }
  return nodes;
}

std::optional<std::string> XmlDocument::firstElementAttribute(const std::string& xpath,
                                                              const std::string& attribute) const {
  if (!hasDocumentElement()) return std::nullopt;
  for (const pugi::xpath_node& found : select(*m_document, xpath)) {
    const pugi::xml_node element = found.node();
    if (element.type() != pugi::node_element) continue;
    const pugi::xml_attribute value = element.attribute(attribute.c_str());
    if (!value) return std::nullopt;
    return std::string(value.value());
  }
  return std::nullopt;
}

std::vector<std::string> XmlDocument::childElementTexts(const std::string& xpath,
                                                        const std::string& child) const {
  std::vector<std::string> texts;
  if (!hasDocumentElement()) return texts;
  for (const pugi::xpath_node& found : select(*m_document, xpath)) {
    if (found.node().type() != pugi::node_element) continue;
    texts.push_back(trimmed(descendantText(found.node().child(child.c_str()))));
  }
  return texts;
}

}  // namespace edorix::detect
