#pragma once

#include <functional>

#include <QObject>
#include <string>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace edorix::platform::ui {
class Desktop;
class LanguageSource;
}  // namespace edorix::platform::ui

namespace edorix::printopts::ui {

class ChosenPdfFolder;
class Form5;

// The output-mode controls of the never-shown panel: one option group in `Frame4`.
struct OutputControls {
  QGroupBox* Frame4;      // "输出"
  QRadioButton* hecheng;  // merge every PDF into one file named in Form5
  QRadioButton* cadmulu;  // one PDF per document, beside it
  QRadioButton* onemulu;  // one PDF per document, in the chosen PDF folder
  QRadioButton* onepdf;   // straight to the printer; selected only during start-up
};

// Creates `Frame4` and its option group inside the never-shown `panel`.
OutputControls buildOutputControls(QWidget* panel);

// The Click handlers of the output modes. `cadmulu` has none of its own.
class OutputModeHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on `controls`; `cpdf` tells whether the job converts. The merged-file
  // dialog is `form5`; folders are chosen through `pdfFolder` and shown through
  // `desktop`; prompts follow `language`. `clearAutosaveFolder` empties the autosave
  // folder before a folder is chosen for `onemulu`. Everything handed in must outlive
  // the handlers.
  OutputModeHandlers(const OutputControls& controls, const QRadioButton* cpdf, Form5& form5,
                     ChosenPdfFolder& pdfFolder, platform::ui::Desktop& desktop,
                     const platform::ui::LanguageSource& language,
                     std::function<void()> clearAutosaveFolder);

  // Merged-name dialog: when converting, Form5 gets a fresh default name and the
  // default folder and is shown; when printing nothing happens.
  void hecheng_Click();
  // Folder choice for per-document PDFs: `onemulu` selected, the autosave folder
  // emptied, the chooser shown, and the chosen PDF folder shown in a message
  // (empty when none has ever been chosen).
  void onemulu_Click();
  // `onepdf` selected, `cadmulu` and `onemulu` not.
  void onepdf_Click();

 private:
  OutputControls m_ui;
  const QRadioButton* m_cpdf;
  Form5& m_form5;
  ChosenPdfFolder& m_pdfFolder;
  platform::ui::Desktop& m_desktop;
  const platform::ui::LanguageSource& m_language;
  std::function<void()> m_clearAutosaveFolder;
};

}  // namespace edorix::printopts::ui
