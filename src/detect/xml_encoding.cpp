#include "detect/xml_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace edorix::detect {
namespace {

// Encodings beyond expat's own (UTF-8, UTF-16, ISO-8859-1, US-ASCII), such as GBK
// or windows-1252, decoded through iconv. Expat takes an encoding in which ASCII
// stands for itself and the first byte of a character alone tells its length.
class IconvEncoding {
 public:
  static int XMLCALL create(void*, const XML_Char* name, XML_Encoding* info) {
    const iconv_t cd = ::iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return XML_STATUS_ERROR;
    std::unique_ptr<IconvEncoding> encoding(new (std::nothrow) IconvEncoding(cd));
    if (!encoding) {
      ::iconv_close(cd);
      return XML_STATUS_ERROR;
    }
    if (!encoding->fill(info->map)) return XML_STATUS_ERROR;
    info->data = encoding.release();
    info->convert = &IconvEncoding::convert;
    info->release = &IconvEncoding::release;
    return XML_STATUS_OK;
  }

  ~IconvEncoding() { ::iconv_close(m_cd); }
  IconvEncoding(const IconvEncoding&) = delete;
  IconvEncoding& operator=(const IconvEncoding&) = delete;

 private:
  static constexpr int kInvalid = -1;
  static constexpr int kIncomplete = -2;

  explicit IconvEncoding(iconv_t cd) : m_cd(cd) {}

  // The scalar value of the one character made of exactly `count` bytes;
  // kIncomplete when they only start one, kInvalid otherwise (also for characters
  // past U+FFFF, which expat cannot take from an encoding of its own).
  int decode(const unsigned char* bytes, std::size_t count) {
    ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    std::memcpy(in, bytes, count);
    char* inPtr = in;
    std::size_t inLeft = count;
    unsigned char out[8];
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (::iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
      return errno == EINVAL ? kIncomplete : kInvalid;
    if (inLeft != 0 || outLeft != sizeof out - 4) return kInvalid;
    const std::uint32_t scalar = out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t{out[3]} << 24;
    return scalar <= 0xFFFF ? static_cast<int>(scalar) : kInvalid;
  }

  // How many bytes a character starting with `lead` takes: 2 or 3, 0 when none
  // was found.
  int sequenceLength(unsigned char lead) {
    unsigned char bytes[3] = {lead};
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      bytes[1] = static_cast<unsigned char>(trail);
      if (decode(bytes, 2) >= 0) return 2;
    }
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      bytes[1] = bytes[2] = static_cast<unsigned char>(trail);
      if (decode(bytes, 3) >= 0) return 3;
    }
    return 0;
  }

  bool fill(int (&map)[256]) {
    for (int byte = 0; byte < 256; ++byte) {
      const auto lead = static_cast<unsigned char>(byte);
      int value = decode(&lead, 1);
      if (value == kIncomplete) {
        const int length = sequenceLength(lead);
        value = length > 0 ? -length : kInvalid;
      }
      m_lengths[byte] = value < kInvalid ? -value : 1;
      map[byte] = value;
      // The characters of XML's syntax must be the ASCII bytes themselves.
      const bool syntax = (byte >= 0x20 && byte < 0x7F && !std::strchr("$@\\^`{}~", byte)) ||
                          byte == '\t' || byte == '\n' || byte == '\r';
      if (syntax && value != byte) return false;
    }
    return true;
  }

  static int XMLCALL convert(void* data, const char* sequence) {
    auto& self = *static_cast<IconvEncoding*>(data);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sequence);
    const int value = self.decode(bytes, static_cast<std::size_t>(self.m_lengths[bytes[0]]));
    return value >= 0 ? value : kInvalid;
  }

  static void XMLCALL release(void* data) { delete static_cast<IconvEncoding*>(data); }

  iconv_t m_cd;
  int m_lengths[256] = {};
};

}  // namespace

int XMLCALL iconvEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
  return IconvEncoding::create(data, name, info);
}

}  // namespace edorix::detect
