#include "platform/office/libreoffice/libreoffice.h"

#include <unistd.h>

#include "platform/office/libreoffice/uno_backends.h"
#include "platform/office/libreoffice/uno_session.h"

namespace edorix::platform::office {
namespace {

class LibreOfficeFactory : public AutomationFactory {
 public:
  LibreOfficeFactory(OfficeSettings settings, std::shared_ptr<Printers> printers)
      : m_settings(settings),
        m_printers(std::move(printers)),
        m_pool(std::make_shared<OfficePool>(std::move(settings))) {}

  Result<std::unique_ptr<ExcelApplication>> createExcel(std::string_view progId) override {
    return create<ExcelApplication>(progId, AutomationKind::Excel, makeUnoExcel);
  }
  Result<std::unique_ptr<WordApplication>> createWord(std::string_view progId) override {
    return create<WordApplication>(progId, AutomationKind::Word, makeUnoWord);
  }
  Result<std::unique_ptr<PowerPointApplication>> createPowerPoint(
      std::string_view progId) override {
    return create<PowerPointApplication>(progId, AutomationKind::PowerPoint, makeUnoPowerPoint);
  }
  void releaseIdleOffice() override { m_pool->releaseIdleOffice(); }

 private:
  template <typename Application, typename Make>
  Result<std::unique_ptr<Application>> create(std::string_view progId, AutomationKind kind,
                                              Make make) {
    Result<std::unique_ptr<Application>> out;
    if (automationKind(progId) != kind) {
      out.call = CallResult::failure(CallStatus::Unavailable,
                                     "no automation object named \"" + std::string(progId) + "\"");
    } else if (access((m_settings.programFolder + "/soffice.bin").c_str(), X_OK) != 0) {
      out.call = CallResult::failure(CallStatus::Unavailable,
                                     "no office installed in " + m_settings.programFolder);
    } else {
      out.value = make(std::make_shared<OfficeSession>(m_pool, m_printers, kind));
    }
    return out;
  }

  OfficeSettings m_settings;
  std::shared_ptr<Printers> m_printers;  // what printing checks the office's printer against
  std::shared_ptr<OfficePool> m_pool;    // the one hidden office of every object created here
};

}  // namespace

std::unique_ptr<AutomationFactory> createLibreOfficeAutomation(const OfficeSettings& settings,
                                                               std::shared_ptr<Printers> printers) {
  return std::make_unique<LibreOfficeFactory>(settings, std::move(printers));
}

}  // namespace edorix::platform::office
