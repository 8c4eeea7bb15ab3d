#pragma once

#include <functional>
#include <string_view>

// Diagnostics from the logic libraries, without Qt: a line for every failure that is
// skipped on purpose, so that it leaves a trace. The lines go to one sink that the
// program installs; with none installed they go nowhere.
namespace edorix::platform {

enum class LogCategory {
  Office,  // starting, driving and ending offices
  Job,     // the conversion job: printing, converting, merging
  Detect,  // telling which office wrote a document
};

enum class LogLevel {
  Debug,    // details for following a run
  Info,     // a failure that was skipped on purpose, and why
  Warning,  // something the user should know even without asking for a log: a protection
            // that this machine cannot give
};

// Receives every line logged; called on the thread that logs.
using LogSink = std::function<void(LogCategory, LogLevel, std::string_view message)>;

// Makes `sink` receive the lines from now on and returns the sink it replaces; an empty
// sink drops them (the state the program starts in).
LogSink setLogSink(LogSink sink);

// Hands one line to the sink, if there is one. Safe from any thread.
void log(LogCategory category, LogLevel level, std::string_view message);

// Logs at Info that `what` failed and was skipped, and why: "<what> failed, skipped: <why>".
void logSkipped(LogCategory category, std::string_view what, std::string_view why);

// Goes on past `outcome` (anything with ok() and a message): logs it as skipped when it
// is a failure, and does nothing when it succeeded.
template <typename AnyOutcome>
void skipFailure(LogCategory category, std::string_view what, const AnyOutcome& outcome) {
  if (!outcome.ok()) logSkipped(category, what, outcome.message);
}

}  // namespace edorix::platform
