#include "output.h"

#include <ostream>

#include "platform/ui/filenames.h"

namespace edorix::scan {

std::string field(const QString& text) {
  std::string out;
  for (const char byte : platform::ui::fileNameBytes(text)) {
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += byte;
    }
  }
  return out;
}

void printMessageLine(std::ostream& out, const QString& title, const QString& text) {
  out << "M\t" << field(title) << '\t' << field(text) << std::endl;
}

}  // namespace edorix::scan
