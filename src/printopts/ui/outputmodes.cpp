#include "printopts/ui/outputmodes.h"

#include <QGroupBox>
#include <QRadioButton>

#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/languagesource.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/pickfolder.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;

OutputControls buildOutputControls(QWidget* panel) {
  OutputControls ui{};
  ui.Frame4 = makeControl<QGroupBox>(panel, {"Frame4", "输出", 8400, 840, 3375, 1335});
  ui.hecheng =
      makeControl<QRadioButton>(ui.Frame4, {"hecheng", "自动合成一个PDF", 120, 240, 3135, 255});
  ui.cadmulu = makeControl<QRadioButton>(
      ui.Frame4, {"cadmulu", "文件对应转PDF->源文件目录", 120, 480, 3135, 255});
  ui.onemulu = makeControl<QRadioButton>(
      ui.Frame4, {"onemulu", "文件对应转PDF->指定位置", 120, 720, 3135, 255});
  ui.onepdf =
      makeControl<QRadioButton>(ui.Frame4, {"onepdf", "直接输出到打印机", 120, 960, 3135, 255});
  platform::ui::makeOptionGroup(ui.Frame4, {ui.hecheng, ui.cadmulu, ui.onemulu, ui.onepdf});
  return ui;
}

OutputModeHandlers::OutputModeHandlers(const OutputControls& controls, const QRadioButton* cpdf,
                                       Form5& form5, ChosenPdfFolder& pdfFolder,
                                       platform::ui::Desktop& desktop,
                                       const platform::ui::LanguageSource& language,
                                       std::function<void()> clearAutosaveFolder)
    : m_ui(controls),
      m_cpdf(cpdf),
      m_form5(form5),
      m_pdfFolder(pdfFolder),
      m_desktop(desktop),
      m_language(language),
      m_clearAutosaveFolder(std::move(clearAutosaveFolder)) {
  platform::ui::onOptionClick(m_ui.hecheng, this, [this] { hecheng_Click(); });
  platform::ui::onOptionClick(m_ui.onemulu, this, [this] { onemulu_Click(); });
  platform::ui::onOptionClick(m_ui.onepdf, this, [this] { onepdf_Click(); });
}

void OutputModeHandlers::hecheng_Click() {
  if (!m_cpdf->isChecked()) return;
  m_form5.setDefaultTexts();
  m_form5.showCentred();
}

void OutputModeHandlers::onemulu_Click() {
  // In one option group the selected button cannot be unselected: selecting
  // `onemulu` unselects `onepdf` and `cadmulu`.
  m_ui.onemulu->setChecked(true);
  m_clearAutosaveFolder();
  QWidget* mainWindow = m_ui.onemulu->window();
  const QString folder = m_pdfFolder.PickFolder(
      mainWindow, m_language.pick(QStringLiteral("请选择PDF文件存放目录"),
                                  QStringLiteral("Please select folder to save PDF files")));
  m_desktop.message(mainWindow, folder);
}

void OutputModeHandlers::onepdf_Click() {
  // Selecting `onepdf` is what unselects `cadmulu` and `onemulu`.
  m_ui.onepdf->setChecked(true);
}

}  // namespace edorix::printopts::ui
