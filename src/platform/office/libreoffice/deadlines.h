#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/office/automation.h"

// How long a call to the office may take before the office counts as hung and is ended.
// A deadline grows with the work the call does: what kind of call it is, which
// application does it, and how much document there is to parse, lay out or render.
namespace edorix::platform::office {

// The kinds of call, as far as their time is concerned.
enum class CallKind {
  Small,   // reading or setting a property, listing sheets, activating a sheet
  Load,    // opening a document
  Output,  // a PDF export or a print
  Close,   // closing a document
};

// The longest deadline of any call, whatever the document's size, before the scale.
inline constexpr std::chrono::seconds kLongestDeadline{3600};

// The deadline of a call of `kind` by `application` on a document whose work size is
// `workBytes` (see documentWorkBytes), multiplied by `scale` (the office settings'
// deadlineScale); never below 1 ms, and at most kLongestDeadline times `scale`.
std::chrono::milliseconds callDeadline(CallKind kind, AutomationKind application,
                                       std::uint64_t workBytes, double scale);

// The work size of a document file: for a zip package (.xlsx, .docx, .pptx ...) the sum
// of its members' unpacked sizes, which is what the office parses, and never less than
// the file's own size; for any other file its size; 0 when the file cannot be read.
std::uint64_t documentWorkBytes(const std::string& path);

}  // namespace edorix::platform::office
