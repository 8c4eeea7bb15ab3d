// libFuzzer target: metadata reading and classification from raw app.xml bytes,
// and the a001 look-ups of the inspection window on the same document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "detect/classify.h"
#include "detect/metadata.h"
#include "detect/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto document = edorix::detect::XmlDocument::parse(bytes);
  const auto lines = edorix::detect::metadataLines(document);
  const auto rows = edorix::detect::ClassifyVersion(lines);
  // A Microsoft document gets at most four rows, any other exactly one.
  if (rows.size() > 4) abort();
  (void)document.firstElementAttribute("//a001", "name");
  (void)document.childElementTexts("//a001", "icon");
  return 0;
}
