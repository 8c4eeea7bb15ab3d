#include "detect/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Debian's libexpat is built with DTD support; this makes its header declare the
// settings of the entity amplification guard.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "detect/xml_encoding.h"
#include "platform/fs.h"

namespace edorix::detect {

namespace {

// Bytes fed to the parser at a time: the first chunk fits the expected size, and
// each further one is twice as large up to kMaxChunkBytes. A token that spans
// chunks is scanned again with every chunk, so chunks grow large against the
// tokens a reading can hold.
constexpr std::size_t kMinChunkBytes = std::size_t{4} << 10;
constexpr std::size_t kMaxChunkBytes = std::size_t{1} << 20;
// The amplification guard: once this much has been parsed (the file plus the
// expansions), expansions may make at most this many times the file's bytes.
constexpr unsigned long long kAmplificationThreshold = std::size_t{4} << 20;
constexpr float kMaxAmplification = 20.0f;
// Separates namespace, local name and prefix in the names expat reports. U+0001
// may not occur in an XML 1.0 document, not even as a character reference.
constexpr char kNameSeparator = '\x01';

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes one reading holds; allocations past the limit fail.
class HeldBytes {
 public:
  // Adds `bytes`; false, adding nothing, when that would pass the limit.
  bool charge(std::size_t bytes) {
    if (bytes > XmlDocument::kMaxHeldBytes - m_held) return false;
    m_held += bytes;
    return true;
  }
  void release(std::size_t bytes) { m_held -= std::min(bytes, m_held); }

 private:
  std::size_t m_held = 0;
};

// The parser's allocations, charged to the reading that is running on this
// thread. Each block remembers its size and its reading in front of it.
thread_local HeldBytes* t_reading = nullptr;

struct alignas(std::max_align_t) BlockHeader {
  HeldBytes* owner;
  std::size_t size;
};

void* heldMalloc(std::size_t size) {
  HeldBytes* owner = t_reading;
  if (!owner || !owner->charge(size)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    owner->release(size);
    return nullptr;
  }
  *header = {owner, size};
  return header + 1;
}

void heldFree(void* block) {
  if (!block) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  header->owner->release(header->size);
  std::free(header);
}

void* heldRealloc(void* block, std::size_t size) {
  if (!block) return heldMalloc(size);
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  const BlockHeader old = *header;
  if (size > old.size && !old.owner->charge(size - old.size)) return nullptr;
  auto* moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
  if (!moved) {
    if (size > old.size) old.owner->release(size - old.size);
    return nullptr;
  }
  if (size < old.size) old.owner->release(old.size - size);
  moved->size = size;
  return moved + 1;
}

const XML_Memory_Handling_Suite kHeldMemory{heldMalloc, heldRealloc, heldFree};

// Makes `held` the reading of this thread while it lives.
class ReadingScope {
 public:
  explicit ReadingScope(HeldBytes& held) : m_previous(t_reading) { t_reading = &held; }
  ~ReadingScope() { t_reading = m_previous; }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

 private:
  HeldBytes* m_previous;
};

// "prefix:local" or "local" from expat's "namespace<sep>local<sep>prefix",
// "namespace<sep>local" or "local".
std::string qualifiedName(std::string_view reported) {
  const auto first = reported.find(kNameSeparator);
  if (first == std::string_view::npos) return std::string(reported);
  const std::string_view rest = reported.substr(first + 1);
  const auto second = rest.find(kNameSeparator);
  if (second == std::string_view::npos) return std::string(rest);
  return std::string(rest.substr(second + 1)) + ":" + std::string(rest.substr(0, second));
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The text of one node as its character data arrives in pieces, split into runs
// by markup: a run that is only white space adds nothing, and white space before
// the first and after the last other character is left out. Held bytes are
// charged as the text grows.
class TextBuilder {
 public:
  explicit TextBuilder(HeldBytes& held) : m_held(held) {}

  // Appends character data to the current run; false when it cannot be held.
  bool add(std::string_view piece) {
    while (!piece.empty()) {
      const auto word = std::find_if_not(piece.begin(), piece.end(), isXmlSpace);
      const std::size_t spaces = static_cast<std::size_t>(word - piece.begin());
      if (!m_text.empty() && !m_space.append(piece.substr(0, spaces), m_held)) return false;
      piece.remove_prefix(spaces);
      if (piece.empty()) break;
      const auto end = std::find_if(piece.begin(), piece.end(), isXmlSpace);
      const std::size_t length = static_cast<std::size_t>(end - piece.begin());
      if (!m_held.charge(length)) return false;
      m_text += m_space.text;  // white space between two words is kept
      m_space.clear();
      m_text.append(piece.substr(0, length));
      m_runHasText = true;
      m_runStart = 0;
      piece.remove_prefix(length);
    }
    return true;
  }
  // Keeps the white space of the current run even when it has no other text (a
  // CDATA section is a node of its own, whatever it holds).
  void keepRun() { m_runHasText = true; }
  // Ends the current run at markup.
  void endRun() {
    if (!m_runHasText) m_space.truncate(m_runStart, m_held);
    m_runHasText = false;
    m_runStart = m_space.text.size();
  }
  // The text so far, without trailing white space; the builder starts afresh.
  // The text stays charged: it is kept.
  std::string take() {
    m_space.truncate(0, m_held);
    m_runHasText = false;
    m_runStart = 0;
    return std::exchange(m_text, {});
  }
  bool empty() const { return m_text.empty(); }

 private:
  struct Space {
    std::string text;
    bool append(std::string_view more, HeldBytes& held) {
      if (!held.charge(more.size())) return false;
      text.append(more);
      return true;
    }
    void truncate(std::size_t size, HeldBytes& held) {
      if (size >= text.size()) return;
      held.release(text.size() - size);
      text.resize(size);
    }
    void clear() { text.clear(); }  // moved into the text, still charged there
  };

  HeldBytes& m_held;
  std::string m_text;          // starts and ends with a character other than space
  Space m_space;               // white space after m_text, not yet known to be inner
  std::size_t m_runStart = 0;  // where the current run's white space starts in m_space
  bool m_runHasText = false;   // the current run has more than white space
};

}  // namespace

// One pass of expat over a document, filling an XmlDocument.
class XmlReader {
 public:
  XmlReader(XmlDocument& document, const ElementProbe& probe)
      : m_document(document), m_probe(probe), m_scope(m_held), m_text(m_held) {
    m_parser = XML_ParserCreate_MM(nullptr, &kHeldMemory, &kNameSeparator);
    if (!m_parser) return;
    XML_SetReturnNSTriplet(m_parser, XML_TRUE);
    // Parameter entities declared in the document are expanded. No handler for
    // external entities is ever set, so nothing outside the document is read: an
    // external entity adds nothing, and declarations after one are skipped.
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(m_parser, kAmplificationThreshold);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(m_parser, kMaxAmplification);
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmlReader::onStart, &XmlReader::onEnd);
    XML_SetCharacterDataHandler(m_parser, &XmlReader::onText);
    XML_SetCdataSectionHandler(m_parser, &XmlReader::onCdataStart, &XmlReader::onCdataEnd);
    XML_SetCommentHandler(m_parser, &XmlReader::onComment);
    XML_SetProcessingInstructionHandler(m_parser, &XmlReader::onInstruction);
    XML_SetEntityDeclHandler(m_parser, &XmlReader::onEntityDeclaration);
    XML_SetUnknownEncodingHandler(m_parser, &iconvEncoding, nullptr);
  }
  ~XmlReader() {
    if (m_parser) XML_ParserFree(m_parser);
  }
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Reads the document of about `expectedBytes` from `source(buffer, capacity)`,
  // which answers the bytes it wrote, 0 at the end, or -1 on failure. A document
  // that fails keeps nothing.
  template <typename Source>
  static XmlDocument read(const ElementProbe& probe, std::size_t expectedBytes, Source&& source) {
    XmlDocument document;
    {
      XmlReader reader(document, probe);
      document.m_hasDocumentElement = reader.feed(expectedBytes, source);
    }
    if (!document.m_hasDocumentElement) return XmlDocument();
    return document;
  }

 private:
  // Feeds the parser chunk by chunk; true when the document was read to its end
  // and is well-formed.
  template <typename Source>
  bool feed(std::size_t expectedBytes, Source& source) {
    if (!m_parser) return false;
    std::size_t chunk = std::clamp(expectedBytes + 1, kMinChunkBytes, kMaxChunkBytes);
    for (;; chunk = std::min(2 * chunk, kMaxChunkBytes)) {
      void* buffer = XML_GetBuffer(m_parser, static_cast<int>(chunk));
      if (!buffer) return false;
      const ssize_t count = source(static_cast<char*>(buffer), chunk);
      if (count < 0) return false;
      const bool last = count == 0;
      if (XML_ParseBuffer(m_parser, static_cast<int>(count), last) != XML_STATUS_OK || m_failed)
        return false;
      if (last) return true;
    }
  }

  static XmlReader& self(void* user) { return *static_cast<XmlReader*>(user); }

  // Stops the parser for good: the document will have no document element.
  void fail() {
    if (!m_failed) XML_StopParser(m_parser, XML_FALSE);
    m_failed = true;
  }
  bool keep(XmlNode node) {
    if (!m_held.charge(sizeof(XmlNode) + node.name.size())) return false;
    m_document.m_childNodes.push_back(std::move(node));
    return true;
  }
  // Markup ends the run of character data before it; directly inside the document
  // element that run is a text node of its own.
  void endRun() {
    m_text.endRun();
    if (m_depth == 1 && !m_text.empty() && !keep({"#text", m_text.take()})) fail();
  }

  static void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.endRun();
    std::string qname = qualifiedName(name);
    if (!r.m_probe.element.empty() && qname == r.m_probe.element &&
        r.m_document.m_probedElements++ == 0) {
      for (const XML_Char** a = attributes; *a; a += 2) {
        if (qualifiedName(a[0]) != r.m_probe.attribute) continue;
        if (!r.m_held.charge(std::strlen(a[1]))) return r.fail();
        r.m_document.m_probedAttribute = a[1];
        break;
      }
    }
    if (++r.m_depth == 2) r.m_childName = std::move(qname);
  }

  static void XMLCALL onEnd(void* user, const XML_Char*) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.endRun();
    if (r.m_depth-- == 2 && !r.keep({std::move(r.m_childName), r.m_text.take()})) r.fail();
  }

  static void XMLCALL onText(void* user, const XML_Char* text, int length) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    if (!r.m_text.add(std::string_view(text, static_cast<std::size_t>(length)))) r.fail();
  }

  static void XMLCALL onCdataStart(void* user) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.endRun();
    r.m_text.keepRun();
  }

  static void XMLCALL onCdataEnd(void* user) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.m_text.endRun();
    if (r.m_depth == 1 && !r.m_text.empty() && !r.keep({"#cdata-section", r.m_text.take()}))
      r.fail();
  }

  static void XMLCALL onComment(void* user, const XML_Char* data) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.endRun();
    if (r.m_depth == 1 && !r.keepCopied("#comment", data)) r.fail();
  }

  static void XMLCALL onInstruction(void* user, const XML_Char* target, const XML_Char* data) {
    XmlReader& r = self(user);
    if (r.m_failed) return;
    r.endRun();
    if (r.m_depth == 1 && !r.keepCopied(target, data)) r.fail();
  }

  static void XMLCALL onEntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int,
                                          const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*) {
    XmlReader& r = self(user);
    if (++r.m_entityDeclarations > XmlDocument::kMaxEntityDeclarations) r.fail();
  }

  bool keepCopied(const char* name, const char* text) {
    std::string kept = trimmed(text);
    return m_held.charge(kept.size()) && keep({name, std::move(kept)});
  }

  XmlDocument& m_document;
  const ElementProbe& m_probe;
  HeldBytes m_held;
  ReadingScope m_scope;
  XML_Parser m_parser = nullptr;
  TextBuilder m_text;       // the text of the current child node
  std::string m_childName;  // the name of the current child element
  std::size_t m_depth = 0;  // open elements; 1 inside the document element
  std::size_t m_entityDeclarations = 0;
  bool m_failed = false;
};

XmlDocument XmlDocument::load(const std::string& path, const ElementProbe& probe) {
  return load(AT_FDCWD, path, probe, 0);
}

XmlDocument XmlDocument::load(int folderFd, const std::string& name, const ElementProbe& probe) {
  return load(folderFd, name, probe, O_NOFOLLOW);
}

XmlDocument XmlDocument::load(int folderFd, const std::string& name, const ElementProbe& probe,
                              int openFlags) {
  platform::UniqueFd fd(
      ::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | openFlags));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return XmlDocument();
  const auto expected = static_cast<std::size_t>(st.st_size);
  return XmlReader::read(probe, expected, [&fd](char* buffer, std::size_t capacity) -> ssize_t {
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer, capacity);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  });
}

XmlDocument XmlDocument::parse(std::string_view bytes, const ElementProbe& probe) {
  return XmlReader::read(probe, bytes.size(),
                         [&bytes](char* buffer, std::size_t capacity) -> ssize_t {
                           const std::size_t count = std::min(capacity, bytes.size());
                           if (count > 0) std::memcpy(buffer, bytes.data(), count);
                           bytes.remove_prefix(count);
                           return static_cast<ssize_t>(count);
                         });
}

XmlDocument XmlDocument::stream(std::size_t size,
                                const std::function<std::ptrdiff_t(char*, std::size_t)>& source,
                                const ElementProbe& probe) {
  return XmlReader::read(probe, size, source);
}

}  // namespace edorix::detect
