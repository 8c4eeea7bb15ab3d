#pragma once

#include <QObject>
#include <QString>
#include <stop_token>
#include <string>

#include "detect/ui/detectioncontrols.h"
#include "detect/workspace.h"

class QListWidget;
class QProgressBar;

namespace edorix::detect::ui {

// The controls the detection run works on: the document list it reads and whose
// selection follows the results list, the results list and the progress bar of
// frame `h` that it writes, and its own hidden controls.
struct DetectionView {
  QListWidget* List2;
  QListWidget* List8;
  QProgressBar* pbv1;
  DetectionControls hidden;
};

// The detection run over the document list and the click of the results list.
class DetectionHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on `view`, in the workspace at `workspaceRoot`; a running pass ends at its
  // next pause once `stop` is requested (the window closing).
  DetectionHandlers(const DetectionView& view, const std::string& workspaceRoot,
                    std::stop_token stop);

  // The detection run: rebuilds the results of the whole list. Asked for while a
  // pass runs (an addition handled in one of its pauses), it runs one fresh pass
  // over the final list once the running pass has ended.
  void Command12_Click();
  // Appends the lines of the MetadataFile to the metadata list.
  void Command13_Click();
  // Selects the document with the same position as the selected result row.
  void List8_Click();

  // True while a pass runs (also during its pauses).
  bool running() const { return m_running; }

 signals:
  // The run's status text for the user, "当前解压文件名：" and the package copy's
  // path; the main window shows it in the print panel's `Label1`, which keeps it.
  void statusChanged(const QString& text);

 private:
  // How the shared workspace was claimed for a pass.
  enum class WorkspaceClaim { Locked, Unavailable, Stopped };

  void runPass();
  // Takes the workspace lock, waiting (with a busy progress bar) while another
  // process holds it.
  WorkspaceClaim waitForWorkspace(std::optional<WorkspaceLock>& lock, int position);

  DetectionView m_ui;
  TempWorkspace m_workspace;
  std::stop_token m_stop;
  bool m_running = false;
  bool m_passRequested = false;
};

}  // namespace edorix::detect::ui
