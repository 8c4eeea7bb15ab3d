#include "app/ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/ui/frmabout.h"
#include "app/ui/language.h"
#include "convert/autosave.h"
#include "convert/ui/conversionjob.h"
#include "convert/ui/form3.h"
#include "detect/ui/detectionhandlers.h"
#include "detect/ui/form2.h"
#include "doclist/ui/doclisthandlers.h"
#include "doclist/ui/folderlists.h"
#include "platform/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/filenames.h"
#include "platform/ui/twips.h"
#include "printopts/ui/form5.h"
#include "printopts/ui/joboptions.h"
#include "printopts/ui/outputmodes.h"
#include "printopts/ui/pickfolder.h"
#include "printopts/ui/printerpanel.h"
#include "printopts/ui/processcontrolhandler.h"
#include "printopts/ui/timednoticehandler.h"
#include "printopts/ui/worksheethandlers.h"

namespace edorix::app::ui {

using platform::ui::makeControl;
using platform::ui::px;

namespace {

LanguageControls buildLanguageControls(QWidget* panel) {
  LanguageControls ui{};
  ui.Frame14 = makeControl<QGroupBox>(panel, {"Frame14", nullptr, 5400, 4080, 1215, 735});
  ui.chi = makeControl<QRadioButton>(ui.Frame14, {"chi", "chi", 120, 240, 975, 225});
  ui.eng = makeControl<QRadioButton>(ui.Frame14, {"eng", "eng", 120, 480, 975, 225});
  return ui;
}

}  // namespace

Form1::Form1(const Services& services) : m_services(services) {
  setObjectName(QStringLiteral("Form1"));
  // Fixed single border: a close box, no minimise or maximise box, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* client = new QWidget(this);
  client->setFixedSize(px(5100), px(6045));
  setCentralWidget(client);
  m_h = (new doclist::ui::DocumentFrame(client))->controls();

  // Everything the user never sees lives in one container that is never shown:
  // its controls keep state and their handlers work, but none can appear.
  m_hiddenPanel = new QWidget(client);
  m_hiddenPanel->setObjectName(QStringLiteral("hiddenPanel"));
  m_hiddenPanel->hide();
  m_documents = doclist::ui::buildHiddenDocumentControls(m_hiddenPanel);
  m_detectionControls = detect::ui::buildHiddenDetectionControls(m_hiddenPanel);
  m_options = printopts::ui::buildOptionPanel(m_hiddenPanel);
  m_languageControls = buildLanguageControls(m_hiddenPanel);
  m_language = std::make_unique<ChiLanguage>(m_languageControls.chi);
  platform::ui::onOptionClick(m_languageControls.eng, this, [this] { eng_Click(); });

  buildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  platform::ui::Desktop& desktop = *m_services.desktop;
  platform::office::AutomationFactory& automation = *m_services.automation;
  m_docList = std::make_unique<doclist::ui::DocListHandlers>(m_h, m_documents, desktop, automation,
                                                             *m_language);
  m_detection = std::make_unique<detect::ui::DetectionHandlers>(
      detect::ui::DetectionView{
          .List2 = m_h.List2, .List8 = m_h.List8, .pbv1 = m_h.pbv1, .hidden = m_detectionControls},
      m_services.workspaceRoot, m_stop.get_token());
  m_timedNotice = std::make_unique<printopts::ui::TimedNoticeHandler>(
      printopts::ui::TimedNoticeControls{m_options.Command4, m_options.Timer1, m_documents.Text1},
      *m_services.timedNotice, m_services.noticeTick);
  m_processControl = std::make_unique<printopts::ui::ProcessControlHandler>(m_options.Command6,
                                                                            *m_services.processes);

  // The print options: the chosen PDF folder, the merged-file dialog (loaded now
  // and kept for the whole run) and the handlers of the panel.
  m_pdfFolder = std::make_unique<printopts::ui::ChosenPdfFolder>(desktop);
  m_form5 = std::make_unique<printopts::ui::Form5>(
      this, platform::ui::fileNameText(m_services.paginorFolder), *m_pdfFolder, desktop);
  m_worksheets = std::make_unique<printopts::ui::WorksheetHandlers>(
      m_options.worksheets, m_h.List2, m_options.Command2, desktop, automation, *m_language);
  m_printerHandlers = std::make_unique<printopts::ui::PrinterHandlers>(
      m_options.printers, m_options.output, m_options.Command10, *m_language,
      m_services.pdfPrinter);
  m_outputModes = std::make_unique<printopts::ui::OutputModeHandlers>(
      m_options.output, m_options.printers.cpdf, *m_form5, *m_pdfFolder, desktop, *m_language,
      [this] { convert::clearAutosaveFolderIfFree(m_services.paginorFolder); });
  m_form3 = std::make_unique<convert::ui::Form3>(this);
  m_job = std::make_unique<convert::ui::ConversionJob>(
      [this] { return printopts::ui::readJobOptions(m_options, *m_pdfFolder, *m_form5); },
      m_h.List2, this, *m_form3,
      convert::ui::JobServices{.desktop = desktop,
                               .automation = automation,
                               .printers = *m_services.printers,
                               .merge = *m_services.merge,
                               .language = *m_language,
                               .paginorFolder = m_services.paginorFolder,
                               .programEnds = m_stop.get_token()});
  wirePanels();
  startUp();
}

Form1::~Form1() = default;

void Form1::wirePanels() {
  // The end of every addition: the worksheet names of the print panel are
  // de-duplicated, then the detection run starts as the hidden `Command12` runs it.
  connect(m_docList.get(), &doclist::ui::DocListHandlers::typeFilterApplied, this,
          [this] { printopts::ui::dedupeWorksheetNames(m_options); });
  connect(m_docList.get(), &doclist::ui::DocListHandlers::additionDone,
          m_detectionControls.Command12, &QPushButton::click);
  // Clearing the document list empties the worksheet lists too.
  connect(m_docList.get(), &doclist::ui::DocListHandlers::cleared, this,
          [this] { printopts::ui::clearWorksheetLists(m_options); });
  // The detection run reports its status in the print panel's instruction label.
  connect(m_detection.get(), &detect::ui::DetectionHandlers::statusChanged, m_options.Label1,
          &QLabel::setText);
  // The conversion job and its results; Form3's result button follows the function
  // choice as `Command10` does.
  connect(m_options.Command2, &QPushButton::clicked, m_job.get(),
          &convert::ui::ConversionJob::Command2_Click);
  connect(m_options.Command10, &QPushButton::clicked, this, [this] { m_job->viewResults(this); });
  connect(m_form3.get(), &convert::ui::Form3::viewResultsClicked, this,
          [this] { m_job->viewResults(m_form3.get()); });
  connect(m_form3.get(), &convert::ui::Form3::countDoubleClicked, m_job.get(),
          &convert::ui::ConversionJob::openCountedPdf);
  connect(m_printerHandlers.get(), &printopts::ui::PrinterHandlers::resultViewingEnabled,
          m_form3.get(), &convert::ui::Form3::setResultViewingEnabled);
}

void Form1::buildMenus() {
  struct Entry {
    const char* name;
    const char* caption;
    bool shown;
    void (Form1::*handler)();
  };
  const Entry entries[] = {
      {"config", "设置", false, &Form1::config_Click},
      {"help", "帮助", false, &Form1::help_Click},
      {"visit", "访问我们", true, &Form1::visit_Click},
      {"order", "在线订购", true, &Form1::order_Click},
      {"lianxi", "QQ联系", true, &Form1::lianxi_Click},
      {"aaa", "关于", true, &Form1::aaa_Click},
      {"exit", "退出", true, &Form1::exit_Click},
  };
  for (const Entry& entry : entries) {
    auto* action = new QAction(QString::fromUtf8(entry.caption), this);
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setVisible(entry.shown);
    menuBar()->addAction(action);
    connect(action, &QAction::triggered, this, entry.handler);
  }
}

void Form1::startUp() {
  // Every selection below runs the control's click behaviour, as the user's would.
  const printopts::ui::OptionPanelControls& o = m_options;
  // Chinese first, so every text set below is the Chinese one.
  m_languageControls.chi->setChecked(true);
  // The merged-file dialog shows the default folder of merged PDFs.
  m_form5->setDefaultFolder();
  // Workbooks keep their print areas; the notes tab goes, and nothing shows it again.
  o.pageSetup.Option1->setChecked(true);
  o.worksheets.sstab1->setTabVisible(2, false);
  // Converting to PDF: its selection selects `cadmulu`.
  o.printers.cpdf->setChecked(true);
  // Every worksheet is output; the positions wait, disabled and all checked, for the
  // user who switches to choosing sheets by position.
  o.worksheets.allsheet->setChecked(true);
  o.worksheets.sheet000->setEnabled(false);
  o.worksheets.allselect->setEnabled(false);
  o.worksheets.notallselect->setEnabled(false);
  printopts::ui::fillSheetPositions(o.worksheets);
  // The type filter keeps Excel and Word documents: these two boxes decide what
  // reaches detection.
  m_documents.efile->setCheckState(Qt::Checked);
  m_documents.wfile->setCheckState(Qt::Checked);
  // No fitting; `onepdf` selected, which unselects `cadmulu` and `onemulu`. The
  // second unselection changes nothing: they are unselected already (and the
  // selected button of an option group cannot be unselected).
  o.pageSetup.Check2->setChecked(false);
  o.output.onepdf->setChecked(true);
  o.output.cadmulu->setChecked(false);
  o.output.onemulu->setChecked(false);
  // The paper lists; the auxiliary controls stand aside.
  printopts::ui::fillPaperLists(o.pageSetup);
  for (QWidget* control : std::initializer_list<QWidget*>{o.Text3, o.List1, o.Command3, o.Command4,
                                                          m_documents.Dir1, m_documents.File1})
    control->hide();
  o.printers.List5->show();
  // The printer list, with the PDF printer selected when it is installed.
  m_printerHandlers->buildPrinterList(*m_services.printers);
  // The auxiliary list back; Check3 stays unchecked, so nothing is listed.
  o.List1->show();
  o.worksheets.Check3->setChecked(false);
  o.Text2->hide();
  // The caption the user sees, set last of the texts so that it is the Chinese one.
  setWindowTitle(QString::fromUtf8(kMainCaption));
  // Long paths scroll sideways.
  m_h.List2->setHorizontalExtent(1500);
  // One PDF per document, beside it, is the mode a user meets; the merge option reads
  // as merging, as converting is selected.
  o.output.cadmulu->setChecked(true);
  o.output.hecheng->setText(
      m_language->pick(QStringLiteral("合成为一个PDF"), QStringLiteral("Merge to one PDF")));
}

void Form1::showCentred() {
  adjustSize();
  platform::ui::centreOnScreen(this, this);
  show();
}

void Form1::eng_Click() {
  if (m_languageControls.eng->isChecked()) {
    applyEnglishCaptions(this, "Form1");
    if (m_about) applyEnglishCaptions(m_about, "frmAbout");
    applyEnglishCaptions(m_form3.get(), "Form3");
  }
}

void Form1::visit_Click() {
  m_services.desktop->openUrl(this, QUrl(QString::fromUtf8(m_services.endpoints.webPage)));
}

void Form1::order_Click() {
  m_services.desktop->openUrl(this, QUrl(QString::fromUtf8(m_services.endpoints.shopPage)));
}

void Form1::lianxi_Click() {
  m_services.desktop->openUrl(this, QUrl(QString::fromUtf8(m_services.endpoints.messenger)));
}

void Form1::help_Click() {
  m_services.desktop->openUrl(this, QUrl::fromLocalFile(QString::fromStdString(platform::joinPath(
                                        m_services.programFolder, kHelpFileName))));
}

void Form1::config_Click() {
  if (!m_form2)
    m_form2 = std::make_unique<detect::ui::Form2>(
        this, detect::TempWorkspace(m_services.workspaceRoot).metadataFile(), *m_language);
  m_form2->show();
  m_form2->raise();
}

void Form1::aaa_Click() {
  if (!m_about) m_about = new FrmAbout(this, *m_language);
  m_about->show();
  m_about->raise();
  m_about->activateWindow();
}

void Form1::exit_Click() { close(); }

void Form1::closeEvent(QCloseEvent* event) {
  // Ends the program at once: nothing is asked or saved, every window goes, and a
  // running detection pass or job stops at its next pause.
  event->accept();
  m_stop.request_stop();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this) window->close();
  QCoreApplication::exit(0);
}

}  // namespace edorix::app::ui
