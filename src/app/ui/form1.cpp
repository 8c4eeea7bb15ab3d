#include "app/ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>

#include "app/ui/frmabout.h"
#include "app/ui/language.h"
#include "detect/ui/detectioncontrols.h"
#include "detect/ui/detectionhandlers.h"
#include "detect/ui/form2.h"
#include "doclist/ui/doclisthandlers.h"
#include "doclist/ui/documentframe.h"
#include "platform/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/twips.h"
#include "printopts/ui/optionpanel.h"

namespace edorix::app::ui {

using platform::ui::control;
using platform::ui::placeTwips;
using platform::ui::px;

Form1::Form1(std::unique_ptr<platform::ui::Desktop> desktop, Form1Settings settings,
             std::unique_ptr<platform::office::AutomationFactory> automation)
    : m_desktop(std::move(desktop)),
      m_automation(std::move(automation)),
      m_settings(std::move(settings)) {
  setObjectName(QStringLiteral("Form1"));
  if (m_settings.workspaceRoot.empty()) m_settings.workspaceRoot = platform::workspaceRoot();
  if (m_settings.programFolder.empty()) m_settings.programFolder = platform::programFolder();
  // Fixed single border: a close box, no minimise or maximise box, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  auto* client = new QWidget(this);
  client->setFixedSize(px(5100), px(6045));
  setCentralWidget(client);
  placeTwips(new doclist::ui::DocumentFrame(client), 120, 0, 4815, 5895);

  // Everything the user never sees lives in one container that is never shown:
  // its controls keep state and their handlers work, but none can appear.
  m_hiddenPanel = new QWidget(client);
  m_hiddenPanel->setObjectName(QStringLiteral("hiddenPanel"));
  m_hiddenPanel->hide();
  doclist::ui::buildHiddenDocumentControls(m_hiddenPanel);
  detect::ui::buildHiddenDetectionControls(m_hiddenPanel);
  printopts::ui::buildOptionPanel(m_hiddenPanel);
  auto* frame14 = new QGroupBox(m_hiddenPanel);
  frame14->setObjectName(QStringLiteral("Frame14"));
  for (const char* name : {"chi", "eng"}) {
    auto* option = new QRadioButton(QString::fromLatin1(name), frame14);
    option->setObjectName(QString::fromLatin1(name));
  }
  connect(control<QRadioButton>(this, "eng"), &QRadioButton::clicked, this, &Form1::eng_Click);

  buildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  m_docList = new doclist::ui::DocListHandlers(this, *m_desktop, *m_automation);
  m_detection = new detect::ui::DetectionHandlers(this, m_settings.workspaceRoot);
  startUp();
}

Form1::~Form1() = default;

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
  // 1. Chinese first, so every text set below is the Chinese one.
  control<QRadioButton>(this, "chi")->setChecked(true);
  // 2.–5. The print options get their start values here, in this order: the
  //       merged-PDF folder, the Excel print area and the third worksheet tab,
  //       the function `cpdf`, the worksheet-selection defaults.
  // 6. The type filter keeps Excel and Word documents.
  control<QCheckBox>(this, "efile")->setCheckState(Qt::Checked);
  control<QCheckBox>(this, "wfile")->setCheckState(Qt::Checked);
  // 7.–10. The print options continue here: fit and output mode, paper lists,
  //        the printer list, the worksheet check box.
  // 11.
  setWindowTitle(QString::fromUtf8(kMainCaption));
  // 12. Long paths scroll sideways.
  control<doclist::ui::DocumentListBox>(this, "List2")->setHorizontalExtent(1500);
  // 13. The output mode and the merge caption are set here with the print options.
}

void Form1::showCentred() {
  adjustSize();
  const QRect screenArea = screen()->availableGeometry();
  move(screenArea.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  show();
}

void Form1::eng_Click() {
  if (control<QRadioButton>(this, "eng")->isChecked()) {
    applyEnglishCaptions(this, "Form1");
    if (m_about) applyEnglishCaptions(m_about, "frmAbout");
  }
}

void Form1::visit_Click() {
  m_desktop->openUrl(QUrl(QString::fromUtf8(m_settings.endpoints.webPage)));
}

void Form1::order_Click() {
  m_desktop->openUrl(QUrl(QString::fromUtf8(m_settings.endpoints.shopPage)));
}

void Form1::lianxi_Click() {
  m_desktop->openUrl(QUrl(QString::fromUtf8(m_settings.endpoints.messenger)));
}

void Form1::help_Click() {
  m_desktop->openUrl(QUrl::fromLocalFile(
      QString::fromStdString(platform::joinPath(m_settings.programFolder, kHelpFileName))));
}

void Form1::config_Click() {
  if (!m_form2)
    m_form2 =
        new detect::ui::Form2(this, detect::TempWorkspace(m_settings.workspaceRoot).metadataFile());
  m_form2->show();
  m_form2->raise();
}

void Form1::aaa_Click() {
  if (!m_about) m_about = new FrmAbout(this);
  m_about->show();
  m_about->raise();
  m_about->activateWindow();
}

void Form1::exit_Click() { close(); }

void Form1::closeEvent(QCloseEvent* event) {
  // Ends the program at once: nothing is asked or saved, every window goes, and a
  // running detection pass stops at its next pause.
  event->accept();
  m_detection->requestStop();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this) window->close();
  QCoreApplication::exit(0);
}

}  // namespace edorix::app::ui
