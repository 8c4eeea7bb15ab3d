#include "app/captions.h"

#include <array>

namespace edorix::app {
namespace {

constexpr AboutTexts kAboutChinese{"Edorix V3.0 文档版本检测工具", "Edorix 团队，2024-2026",
                                   "本软件按原样提供，不附带任何担保。"};
constexpr AboutTexts kAboutEnglish{"Edorix V3.0 - which office wrote your documents",
                                   "Edorix team, 2024-2026", "Provided as is, without warranty."};

constexpr std::array kEnglish = {
    EnglishCaption{"Form1", "visit", "Contact Us"},
    EnglishCaption{"Form1", "order", "", -1, true},
    EnglishCaption{"Form1", "lianxi", "", -1, true},
    EnglishCaption{"Form1", "aaa", "About"},
    EnglishCaption{"Form1", "exit", "Exit"},
    EnglishCaption{"Form1", "addfile", "Add files"},
    EnglishCaption{"Form1", "addfolder", "Add folder"},
    EnglishCaption{"Form1", "Command8", "Move Up"},
    EnglishCaption{"Form1", "Command9", "Move Down"},
    EnglishCaption{"Form1", "clear", "Clear"},
    EnglishCaption{"Form1", "sstab1", "Print in sheet order", 0},
    EnglishCaption{"Form1", "sstab1", "Print in sheetname order", 1},
    EnglishCaption{"Form1", "Frame10", "Select worksheet"},
    EnglishCaption{"Form1", "notallselect", "No select"},
    EnglishCaption{"Form1", "allselect", "Select all"},
    EnglishCaption{"Form1", "Frame7", "Select sheet"},
    EnglishCaption{"Form1", "Frame5", "Select sheet"},
    EnglishCaption{"Form1", "allsheet", "All"},
    EnglishCaption{"Form1", "partsheet", "Part"},
    EnglishCaption{"Form1", "Frame8", "Function selection"},
    EnglishCaption{"Form1", "cpdf", "Turn PDF"},
    EnglishCaption{"Form1", "plot", "Print"},
    EnglishCaption{"Form1", "Check2", "Adjustment for a page width"},
    EnglishCaption{"Form1", "Check4", "Adjustment for a page width/high"},
    EnglishCaption{"Form1", "Label2", "Paper"},
    EnglishCaption{"Form1", "Label3", "Paper rotation"},
    EnglishCaption{"Form1", "Frame3", "Select printer"},
    EnglishCaption{"Form1", "Frame4", "Output"},
    EnglishCaption{"Form1", "hecheng", "Auto merge one PDF"},
    EnglishCaption{"Form1", "cadmulu", "File to PDF -> file folder"},
    EnglishCaption{"Form1", "onemulu", "File to PDF-> Select location"},
    EnglishCaption{"Form1", "Command10", "View results"},
    EnglishCaption{"Form1", "Command2", "Print/Turn"},
    EnglishCaption{"Form1", "Frame13", "Excel Region"},
    EnglishCaption{"Form1", "Option1", "Auto"},
    EnglishCaption{"Form1", "Option2", "All"},
    EnglishCaption{"Form1", "Option3", "Print Region"},
    EnglishCaption{"Form3", "Command2", "Stop"},
    EnglishCaption{"Form3", "Command3", "Back to main"},
    EnglishCaption{"Form3", "Command4", "View results"},
    EnglishCaption{"frmAbout", "cmdOK", "OK"},
    EnglishCaption{"frmAbout", "lblTitle", kAboutEnglish.title},
    EnglishCaption{"frmAbout", "lblDescription", kAboutEnglish.description},
    EnglishCaption{"frmAbout", "lblDisclaimer", kAboutEnglish.disclaimer},
};

}  // namespace

std::span<const EnglishCaption> englishCaptions() { return kEnglish; }

AboutTexts aboutTexts(bool chinese) { return chinese ? kAboutChinese : kAboutEnglish; }

}  // namespace edorix::app
