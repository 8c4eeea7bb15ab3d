#include "detect/ui/detectionhandlers.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "detect/classify.h"
#include "detect/detect_package.h"
#include "platform/paths.h"
#include "platform/ui/filenames.h"

namespace edorix::detect::ui {
namespace {

void addRows(QListWidget* list, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) list->addItem(QString::fromStdString(row));
}

}  // namespace

DetectionHandlers::DetectionHandlers(const DetectionView& view, const std::string& workspaceRoot,
                                     std::stop_token stop)
    : m_ui(view), m_workspace(workspaceRoot), m_stop(std::move(stop)) {
  connect(m_ui.hidden.Command12, &QPushButton::clicked, this, &DetectionHandlers::Command12_Click);
  connect(m_ui.hidden.Command13, &QPushButton::clicked, this, &DetectionHandlers::Command13_Click);
  connect(m_ui.List8, &QListWidget::currentRowChanged, this, &DetectionHandlers::List8_Click);
  connect(m_ui.List8, &QListWidget::itemClicked, this, &DetectionHandlers::List8_Click);
}

void DetectionHandlers::Command12_Click() {
  // There is one workspace: a pass asked for inside a running one's pauses waits
  // for it, and the lists it changed are read afresh by the pass that follows.
  if (m_running) {
    m_passRequested = true;
    return;
  }
  m_running = true;
  do {
    m_passRequested = false;
    runPass();
  } while (m_passRequested && !m_stop.stop_requested());
  m_running = false;
}

void DetectionHandlers::runPass() {
  m_ui.List8->clear();
  m_ui.hidden.List9->clear();
  if (m_ui.List2->count() == 0) return;
  m_ui.pbv1->setMaximum(m_ui.List2->count());

  std::optional<WorkspaceLock> lock;
  // When the shared workspace cannot be locked at all, this pass does not share
  // it: it works in a private workspace of its own, removed when the pass ends.
  std::optional<PrivateWorkspace> privateRoot;
  std::optional<TempWorkspace> privateWorkspace;
  const DetectHooks hooks{[] { QCoreApplication::processEvents(); },
                          [this](const std::string& packageCopy) {
                            emit statusChanged(QStringLiteral("当前解压文件名：") +
                                               QString::fromStdString(packageCopy));
                          }};
  // The list is read afresh at every position: entries removed in a pause are
  // never read.
  for (int i = 0; i < m_ui.List2->count() && !m_stop.stop_requested(); ++i) {
    if (i + 1 > m_ui.pbv1->maximum()) m_ui.pbv1->setMaximum(i + 1);
    m_ui.pbv1->setValue(i + 1);
    m_ui.hidden.List9->clear();
    const std::string document = platform::ui::fileNameBytes(m_ui.List2->item(i)->text());
    if (isLegacyPath(document)) {
      m_ui.List8->addItem(QString::fromUtf8(kLegacyRow));
      continue;
    }
    if (!lock && !privateWorkspace) {
      const WorkspaceClaim claim = waitForWorkspace(lock, i);
      if (claim == WorkspaceClaim::Stopped) break;
      if (claim == WorkspaceClaim::Unavailable) {
        privateRoot = PrivateWorkspace::create(platform::cacheRoot());
        // Without any workspace package documents get no rows, as when the
        // WorkFolder cannot be created; a fresh pass tries again.
        privateWorkspace.emplace(privateRoot ? privateRoot->root() : std::string());
      }
    }
    const TempWorkspace& workspace = privateWorkspace ? *privateWorkspace : m_workspace;
    if (workspace.workFolder().empty()) continue;
    const PackageOutcome outcome = detectPackage(workspace, document, hooks);
    addRows(m_ui.hidden.List9, outcome.metadataLines);
    addRows(m_ui.List8, outcome.rows);
  }
}

DetectionHandlers::WorkspaceClaim DetectionHandlers::waitForWorkspace(
    std::optional<WorkspaceLock>& lock, int position) {
  bool busy = false;
  lock = WorkspaceLock::tryAcquire(m_workspace, &busy);
  if (lock) return WorkspaceClaim::Locked;
  if (!busy) return WorkspaceClaim::Unavailable;
  // Another Edorix is detecting: the bar runs without a value until it is done.
  const int maximum = m_ui.pbv1->maximum();
  m_ui.pbv1->setRange(0, 0);
  while (!(lock = WorkspaceLock::tryAcquire(m_workspace, &busy)) && busy &&
         !m_stop.stop_requested()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
  m_ui.pbv1->setRange(0, maximum);
  m_ui.pbv1->setValue(position + 1);
  if (m_stop.stop_requested()) return WorkspaceClaim::Stopped;
  return lock ? WorkspaceClaim::Locked : WorkspaceClaim::Unavailable;
}

void DetectionHandlers::Command13_Click() {
  addRows(m_ui.hidden.List9, readWorkspaceMetadata(m_workspace));
}

void DetectionHandlers::List8_Click() {
  if (m_ui.List8->count() == 0) return;
  const int row = m_ui.List8->currentRow();
  // Rows are coupled to documents by position only; a position the list does not
  // have cannot be selected.
  if (row < m_ui.List2->count()) m_ui.List2->setCurrentRow(row);
}

}  // namespace edorix::detect::ui
