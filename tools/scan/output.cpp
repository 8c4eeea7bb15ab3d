#include "output.h"

#include <ostream>

#include "platform/fields.h"
#include "platform/ui/filenames.h"

namespace edorix::scan {

std::string field(const QString& text) {
  return platform::escapeField(platform::ui::fileNameBytes(text));
}

void printMessageLine(std::ostream& out, const QString& title, const QString& text) {
  out << "M\t" << field(title) << '\t' << field(text) << std::endl;
}

}  // namespace edorix::scan
