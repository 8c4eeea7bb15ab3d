#pragma once

#include <QLoggingCategory>

// The program's diagnostics as Qt logging categories: edorix.office, edorix.job and
// edorix.detect, silent unless switched on, e.g. QT_LOGGING_RULES="edorix.*=true".
namespace edorix::platform::ui {

Q_DECLARE_LOGGING_CATEGORY(officeLog)
Q_DECLARE_LOGGING_CATEGORY(jobLog)
Q_DECLARE_LOGGING_CATEGORY(detectLog)

// Sends the lines of platform::log to these categories (debug and info messages, off by
// default); replaces any sink installed before.
void installLogCategories();

}  // namespace edorix::platform::ui
