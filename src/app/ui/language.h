#pragma once

#include <vector>

#include "app/captions.h"
#include "platform/ui/languagesource.h"

class QRadioButton;
class QWidget;

namespace edorix::app::ui {

// Sets the English captions of the controls of `window` ("Form1", "Form3" or
// "frmAbout") whose root widget is `root`. Returns the rows that found no control
// able to show them; those are skipped (a window created later applies its own
// rows when it is built).
std::vector<EnglishCaption> applyEnglishCaptions(QWidget* root, const char* window);

// The interface language as the option button `chi` holds it: Chinese while `chi`
// is selected. `chi` must outlive this source.
class ChiLanguage final : public platform::ui::LanguageSource {
 public:
  explicit ChiLanguage(const QRadioButton* chi) : m_chi(chi) {}
  bool chinese() const override;

 private:
  const QRadioButton* m_chi;
};

}  // namespace edorix::app::ui
