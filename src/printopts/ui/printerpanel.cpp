#include "printopts/ui/printerpanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/languagesource.h"
#include "printopts/printerlist.h"

namespace edorix::printopts::ui {

using platform::ui::makeControl;

PrinterControls buildPrinterControls(QWidget* panel) {
  PrinterControls ui{};
  ui.Frame8 = makeControl<QGroupBox>(panel, {"Frame8", "功能选择", 8400, 120, 3375, 615});
  ui.cpdf = makeControl<QRadioButton>(ui.Frame8, {"cpdf", "转PDF", 120, 240, 1335, 255});
  ui.plot = makeControl<QRadioButton>(ui.Frame8, {"plot", "直接打印", 1560, 240, 1335, 255});
  platform::ui::makeOptionGroup(ui.Frame8, {ui.cpdf, ui.plot});
  ui.Frame3 = makeControl<QGroupBox>(panel, {"Frame3", "选择打印机", 8400, 2280, 3375, 615});
  ui.printer1 = makeControl<QComboBox>(ui.Frame3, {"printer1", nullptr, 120, 240, 3135, 315});
  ui.printer1->setEditable(true);
  // A typed name is used as it stands; it never joins the list.
  ui.printer1->setInsertPolicy(QComboBox::NoInsert);
  ui.List5 = makeControl<QListWidget>(panel, {"List5", nullptr, 8400, 3600, 1575, 1215});
  return ui;
}

PrinterHandlers::PrinterHandlers(const PrinterControls& controls, const OutputControls& output,
                                 QPushButton* Command10,
                                 const platform::ui::LanguageSource& language,
                                 std::string pdfPrinter)
    : m_ui(controls),
      m_output(output),
      m_Command10(Command10),
      m_language(language),
      m_pdfPrinter(std::move(pdfPrinter)) {
  platform::ui::onOptionClick(m_ui.cpdf, this, [this] { cpdf_Click(); });
  platform::ui::onOptionClick(m_ui.plot, this, [this] { plot_Click(); });
  // An entry selected from code counts as a click, as does choosing the entry
  // that is already selected.
  connect(m_ui.printer1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) printer1_Click();
  });
  connect(m_ui.printer1, &QComboBox::activated, this, &PrinterHandlers::printer1_Click);
}

void PrinterHandlers::buildPrinterList(platform::Printers& printers) {
  const std::vector<std::string> entries = printerListEntries(printers.installed());
  if (entries.empty()) return;
  for (const std::string& name : entries) m_ui.List5->addItem(QString::fromStdString(name));
  {
    // Filling the box selects no entry: it only shows the first name.
    const QSignalBlocker quiet(m_ui.printer1);
    for (const std::string& name : entries) m_ui.printer1->addItem(QString::fromStdString(name));
    m_ui.printer1->setCurrentIndex(-1);
    m_ui.printer1->setEditText(QString::fromStdString(entries.front()));
  }
  m_ui.List5->setCurrentRow(0);
  if (const int pdf = preselectedPrinter(entries, m_pdfPrinter); pdf >= 0) {
    m_ui.printer1->setCurrentIndex(pdf);
    m_output.cadmulu->setEnabled(true);
    m_output.onemulu->setEnabled(true);
  }
}

void PrinterHandlers::cpdf_Click() {
  m_ui.printer1->setEnabled(false);
  m_output.onemulu->setEnabled(true);
  m_output.cadmulu->setEnabled(true);
  m_output.hecheng->setText(
      m_language.pick(QStringLiteral("合成为一个PDF"), QStringLiteral("Merge to one PDF")));
  m_output.cadmulu->setChecked(true);
  m_Command10->setEnabled(true);
  emit resultViewingEnabled(true);
}

void PrinterHandlers::plot_Click() {
  m_ui.printer1->setEnabled(true);
  m_output.onemulu->setEnabled(false);
  m_output.cadmulu->setEnabled(false);
  m_output.hecheng->setChecked(true);
  printer1_Click();
  m_Command10->setEnabled(false);
  emit resultViewingEnabled(false);
}

void PrinterHandlers::printer1_Click() {
  if (isPdfPrinter(m_ui.printer1->currentText().toStdString(), m_pdfPrinter))
    m_output.hecheng->setText(
        m_language.pick(QStringLiteral("合成为一个PDF"), QStringLiteral("Merge to one PDF")));
  else
    m_output.hecheng->setText(m_language.pick(QStringLiteral("直接打印到物理打印机"),
                                              QStringLiteral("Print to physical printer")));
}

}  // namespace edorix::printopts::ui
