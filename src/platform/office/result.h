#pragma once

#include "platform/outcome.h"

// Outcomes of office automation calls: every member of the automation objects either
// completes or fails, and a failure is a value the caller handles or skips with a log line.
namespace edorix::platform::office {

enum class CallStatus {
  Ok,
  Unavailable,      // no office could be started, or the identifier names no object
  OpenFailed,       // the document is missing, unreadable, encrypted or not a document
  InvalidArgument,  // a value the member does not take (unknown paper code, bad position)
  NoPrinter,        // printing asked for, but the office has no printer
  TimedOut,         // the office did not answer in time and was ended
  OfficeGone,       // the office has ended (quit, killed or crashed)
  OutOfMemory,      // the office reached its memory limit on the document and was ended
  WriteFailed,      // the output could not be written at its target (see systemError)
  Failed,           // any other failure reported by the office
};

// Outcome of one member call: Ok, or the failure and a text for a log; `systemError` is
// the system's error number behind a WriteFailed (0 when the system gave none).
using CallResult = Outcome<CallStatus>;

// A member that reads something: the value is meaningful only when call.ok().
template <typename T>
using Result = ValueOutcome<CallStatus, T>;

}  // namespace edorix::platform::office
