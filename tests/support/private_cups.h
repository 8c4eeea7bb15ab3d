#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace edorix::test {

// A CUPS scheduler of the test's own: cupsd in the foreground with its configuration,
// spool, state, logs and socket in a private folder, and one queue whose jobs arrive as
// PDF files in pdfFolder(). While it runs, this process and every program it starts
// (offices included) talk to it alone: CUPS_SERVER names its socket, CUPS_SERVERROOT and
// HOME name private folders (so lpoptions are private too), PRINTER and LPDEST are unset.
// The machine's own CUPS server, queues and settings are neither used nor changed.
// The CUPS library reads those variables once per thread, so start the scheduler before
// this process first asks CUPS anything.
class PrivateCups {
 public:
  // Prepares the private folder; starts nothing.
  PrivateCups();
  // Stops the scheduler (and what it runs) and restores the environment.
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Starts the scheduler and adds `queue` with the PPD driver `ppd`, printing through
  // the driver's filters into pdfFolder(); empty when the queue accepts jobs, else why
  // not (the scheduler is stopped again then).
  std::string start(const std::string& queue, const std::string& ppd);
  // Adds `queue` to the running scheduler as start() does; empty, or why it failed.
  std::string addQueue(const std::string& queue, const std::string& ppd);
  // Removes `queue` from the running scheduler; empty, or why it failed.
  std::string removeQueue(const std::string& queue);
  // Where the queue's jobs land, each as job-<id>.pdf once it is complete.
  std::string pdfFolder() const { return m_root / "out"; }
  // The scheduler's log, for messages when a job goes wrong.
  std::string errorLog() const { return m_root / "log/error_log"; }

 private:
  std::string launch();
  // True once the scheduler has ended (or never ran); reaps it.
  bool hasEnded();
  void stop();
  void setEnvironment(const char* name, const char* value);

  TempDir m_root;
  pid_t m_pid = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnvironment;
};

}  // namespace edorix::test
