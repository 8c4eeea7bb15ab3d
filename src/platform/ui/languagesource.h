#pragma once

#include <QString>

namespace edorix::platform::ui {

// The interface language, handed to every handler that shows a text in two
// versions; it is read at the moment the text is shown, so a switch of language
// takes effect with the next message.
class LanguageSource {
 public:
  virtual ~LanguageSource() = default;
  // True while Chinese is the interface language.
  virtual bool chinese() const = 0;
  // `chinese` or `english`, by the language at this moment.
  QString pick(const QString& chinese, const QString& english) const {
    return this->chinese() ? chinese : english;
  }
};

}  // namespace edorix::platform::ui
