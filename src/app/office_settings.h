#pragma once

#include "platform/office/settings.h"

namespace edorix::app {

// The office settings of the program: edorix and edorix-scan both take theirs from here,
// so that a job played by the one is the job of the other. The hidden office stays
// running for three minutes after a job, for a repeat job a few moments later.
platform::office::OfficeSettings programOfficeSettings();

}  // namespace edorix::app
