#pragma once

#include <QObject>
#include <string>

#include "detect/workspace.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

namespace edorix::detect::ui {

// The detection run over the document list and the click of the results list.
class DetectionHandlers : public QObject {
  Q_OBJECT
 public:
  // Works on the controls below `form`, in the workspace at `workspaceRoot`.
  DetectionHandlers(QWidget* form, const std::string& workspaceRoot);

  // The detection run: rebuilds the results of the whole list. Asked for while a
  // pass runs (an addition handled in one of its pauses), it runs one fresh pass
  // over the final list once the running pass has ended.
  void Command12_Click();
  // Appends the lines of the MetadataFile to the metadata list.
  void Command13_Click();
  // Selects the document with the same position as the selected result row.
  void List8_Click();

  // Ends a running pass at its next pause; used when the program ends.
  void requestStop() { m_stopRequested = true; }
  bool running() const { return m_running; }

 private:
  // How the shared workspace was claimed for a pass.
  enum class WorkspaceClaim { Locked, Unavailable, Stopped };

  void runPass();
  // Takes the workspace lock, waiting (with a busy progress bar) while another
  // process holds it.
  WorkspaceClaim waitForWorkspace(std::optional<WorkspaceLock>& lock, int position);

  QListWidget* m_list2;
  QListWidget* m_list8;
  QListWidget* m_list9;
  QProgressBar* m_pbv1;
  QLabel* m_label1;
  TempWorkspace m_workspace;
  bool m_running = false;
  bool m_passRequested = false;
  bool m_stopRequested = false;
};

}  // namespace edorix::detect::ui
