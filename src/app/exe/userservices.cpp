#include "app/exe/userservices.h"

#include <QCoreApplication>

#include "platform/cups/printers.h"
#include "platform/office/libreoffice/libreoffice.h"
#include "platform/office/settings.h"
#include "platform/paths.h"

namespace edorix::app {

ui::Services userServices() {
  ui::Services services;
  services.workspaceRoot = platform::workspaceRoot();
  services.programFolder = platform::programFolder();
  services.paginorFolder = platform::paginorFolder();
  services.desktop = std::make_unique<platform::ui::QtDesktop>();
  services.printers = std::make_shared<platform::CupsPrinters>();
  services.automation = platform::office::createLibreOfficeAutomation(
      platform::office::OfficeSettings::forPrograms(), services.printers);
  services.timedNotice = std::make_unique<platform::ui::QtTimedNotice>();
  services.processes = std::make_unique<platform::ProcProcesses>();
  platform::MergeOptions merge;
  merge.programFolder = services.programFolder;
  merge.processEvents = [] { QCoreApplication::processEvents(); };
  services.merge = std::make_unique<platform::TwpMergeRunner>(std::move(merge));
  return services;
}

}  // namespace edorix::app
