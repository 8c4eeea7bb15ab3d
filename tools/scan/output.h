#pragma once

#include <QString>
#include <iosfwd>
#include <string>

// The output lines of edorix-scan.
namespace edorix::scan {

// One output field: the text's bytes, as the file system would name them, with
// backslash, TAB, CR and LF written as \\, \t, \r and \n, so that no text can split or
// forge a line.
std::string field(const QString& text);

// Writes the line of a message box as it is shown: "M", its title and its text.
void printMessageLine(std::ostream& out, const QString& title, const QString& text);

}  // namespace edorix::scan
