#pragma once

#include <string>
#include <utility>

// Outcomes of office automation calls: every member of the automation objects either
// completes or fails, and a failure is a value the caller may skip.
namespace edorix::platform::office {

enum class CallStatus {
  Ok,
  Unavailable,      // no office could be started, or the identifier names no object
  OpenFailed,       // the document is missing, unreadable, encrypted or not a document
  InvalidArgument,  // a value the member does not take (unknown paper code, bad position)
  NoPrinter,        // printing asked for, but the office has no printer
  TimedOut,         // the office did not answer in time and was ended
  OfficeGone,       // the office has ended (quit, killed or crashed)
  WriteFailed,      // the output could not be written at its target (see systemError)
  Failed,           // any other failure reported by the office
};

// Outcome of one member call: Ok, or the failure and a text for a log.
struct CallResult {
  CallStatus status = CallStatus::Ok;
  std::string message;
  // The system's error number behind a WriteFailed (ENOSPC, EACCES, ENAMETOOLONG ...);
  // 0 when the system gave none.
  int systemError = 0;

  bool ok() const { return status == CallStatus::Ok; }
  static CallResult success() { return {}; }
  static CallResult failure(CallStatus status, std::string message, int systemError = 0) {
    return {status, std::move(message), systemError};
  }
};

// A member that reads something: the value is meaningful only when call.ok().
template <typename T>
struct Result {
  CallResult call;
  T value{};

  bool ok() const { return call.ok(); }
};

}  // namespace edorix::platform::office
