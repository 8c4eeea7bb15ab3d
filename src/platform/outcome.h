#pragma once

#include <string>
#include <utility>

// The one shape of an operation's outcome in the platform layers: a status from the
// layer's own enumeration, a text for a log, and the system's error number where the
// system gave one. An outcome must be looked at (the compiler warns where one is dropped),
// and a caller that goes on past a failure says so in the log (platform/log.h).
namespace edorix::platform {

// The statuses of an operation that either succeeds or fails, with nothing finer to tell.
enum class Status {
  Ok,
  Failed,
};

// Outcome of one operation: `Success` (the enumeration's first value unless named), or
// the failure, a text saying what went wrong and the errno behind it (0 when none).
template <typename StatusType, StatusType Success = StatusType{}>
struct [[nodiscard]] Outcome {
  StatusType status = Success;
  std::string message;  // what went wrong, when !ok()
  int systemError = 0;  // ENOSPC, EACCES, ENAMETOOLONG ... when the system named the cause

  bool ok() const { return status == Success; }
  static Outcome success() { return {}; }
  static Outcome failure(StatusType status, std::string message, int systemError = 0) {
    return {status, std::move(message), systemError};
  }
};

// Outcome of an operation that reads something: `value` is meaningful only when ok().
template <typename StatusType, typename T, StatusType Success = StatusType{}>
struct [[nodiscard]] ValueOutcome {
  Outcome<StatusType, Success> call;  // how the reading went
  T value{};

  bool ok() const { return call.ok(); }
};

}  // namespace edorix::platform
