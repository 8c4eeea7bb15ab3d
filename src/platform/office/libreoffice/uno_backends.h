#pragma once

#include <memory>

#include "platform/office/automation.h"

// The application objects of the LibreOffice backend, each with a session of its own in the
// office its factory shares among them.
namespace edorix::platform::office {

class OfficeSession;

std::unique_ptr<ExcelApplication> makeUnoExcel(std::shared_ptr<OfficeSession> session);
std::unique_ptr<WordApplication> makeUnoWord(std::shared_ptr<OfficeSession> session);
std::unique_ptr<PowerPointApplication> makeUnoPowerPoint(std::shared_ptr<OfficeSession> session);

}  // namespace edorix::platform::office
