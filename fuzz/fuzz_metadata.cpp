// libFuzzer target: metadata reading and classification from raw app.xml bytes,
// with the a001 look-ups of the inspection window on the same reading.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "detect/classify.h"
#include "detect/metadata.h"
#include "detect/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto document = edorix::detect::XmlDocument::parse(bytes, {"a001", "name"});
  const auto lines = edorix::detect::metadataLines(document);
  const auto rows = edorix::detect::ClassifyVersion(lines);
  // A Microsoft document gets at most four rows, any other exactly one.
  if (rows.size() > 4) abort();
  // A document that was not read keeps nothing of what was read before it failed.
  if (!document.hasDocumentElement() &&
      (!lines.empty() || document.probedElements() != 0 || document.probedAttribute()))
    abort();
  // The attribute comes from a found element.
  if (document.probedAttribute() && document.probedElements() == 0) abort();
  // No kept text starts or ends with white space.
  for (const auto& node : document.childNodes()) {
    const std::string_view text = node.text;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (!text.empty() && (space(text.front()) || space(text.back()))) abort();
  }
  return 0;
}
