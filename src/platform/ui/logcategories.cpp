#include "platform/ui/logcategories.h"

#include <QString>

#include "platform/log.h"

namespace edorix::platform::ui {

// Warnings and above show by default; the other lines logged here are debug and info.
Q_LOGGING_CATEGORY(officeLog, "edorix.office", QtWarningMsg)
Q_LOGGING_CATEGORY(jobLog, "edorix.job", QtWarningMsg)
Q_LOGGING_CATEGORY(detectLog, "edorix.detect", QtWarningMsg)

namespace {

using CategoryFunction = const QLoggingCategory& (*)();

CategoryFunction categoryOf(LogCategory category) {
  switch (category) {
    case LogCategory::Office:
      return officeLog;
    case LogCategory::Job:
      return jobLog;
    case LogCategory::Detect:
      return detectLog;
  }
  return officeLog;
}

}  // namespace

void installLogCategories() {
  setLogSink([](LogCategory category, LogLevel level, std::string_view message) {
    const CategoryFunction lines = categoryOf(category);
    const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    if (level == LogLevel::Debug) {
      qCDebug(lines).noquote() << text;
    } else if (level == LogLevel::Warning) {
      qCWarning(lines).noquote() << text;
    } else {
      qCInfo(lines).noquote() << text;
    }
  });
}

}  // namespace edorix::platform::ui
