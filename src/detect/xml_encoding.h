#pragma once

#include <expat.h>

namespace edorix::detect {

// Expat's handler of an encoding it does not know itself (UTF-8, UTF-16, ISO-8859-1 and
// US-ASCII it knows), such as GBK or windows-1252: fills `info` to decode `name` through
// iconv. An error when iconv does not know the encoding, or when it is not one expat can
// take (ASCII standing for itself, the first byte of a character telling its length).
int XMLCALL iconvEncoding(void* data, const XML_Char* name, XML_Encoding* info);

}  // namespace edorix::detect
