#include "platform/log.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace edorix::platform {
namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

// Shared so that a line being logged on another thread keeps the sink it started with
// while a new one is set.
std::shared_ptr<const LogSink>& currentSink() {
  static std::shared_ptr<const LogSink> sink;
  return sink;
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  auto next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
  const std::lock_guard lock(sinkMutex());
  std::shared_ptr<const LogSink> previous = std::exchange(currentSink(), std::move(next));
  return previous ? *previous : LogSink{};
}

void log(LogCategory category, LogLevel level, std::string_view message) {
  std::shared_ptr<const LogSink> sink;
  {
    const std::lock_guard lock(sinkMutex());
    sink = currentSink();
  }
  if (sink) (*sink)(category, level, message);
}

void logSkipped(LogCategory category, std::string_view what, std::string_view why) {
  std::string line(what);
  line += " failed, skipped: ";
  line += why;
  log(category, LogLevel::Info, line);
}

}  // namespace edorix::platform
