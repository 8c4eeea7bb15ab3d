#pragma once

#include <span>

// The texts of the application shell in both languages: the English captions
// that selecting `eng` applies, the about box's texts and the outside endpoints.
namespace edorix::app {

// One English caption. `tab` is the tab's position for a tab control, -1 else;
// `hide` hides the control (a menu entry) instead of changing its caption.
struct EnglishCaption {
  const char* window;  // "Form1", "Form3" or "frmAbout"
  const char* control;
  const char* english;
  int tab = -1;
  bool hide = false;
};

// Every English caption, in the order they are applied.
std::span<const EnglishCaption> englishCaptions();

// The about box's own texts in one language.
struct AboutTexts {
  const char* title;
  const char* description;
  const char* disclaimer;
};
AboutTexts aboutTexts(bool chinese);

// The outside endpoints the menu opens; declared here once with their defaults.
struct Endpoints {
  const char* webPage = "https://www.example.com/edorix/";
  const char* shopPage = "https://shop.example.com/edorix/";
  const char* messenger = "tencent://message/?uin=10000&Site=edorix&Menu=yes";
};

// The help file in the program folder.
inline constexpr const char* kHelpFileName = "软件使用说明.chm";

// The window caption set at start-up.
inline constexpr const char* kMainCaption = "Edorix V3.0";

}  // namespace edorix::app
