#pragma once

#include <chrono>
#include <string>

// Where the office backend finds the office and keeps its profiles, and how long it
// waits for it. Declared apart from the backend, so that code which only configures
// the office needs nothing of it.
namespace edorix::platform::office {

struct OfficeSettings {
  // LibreOffice's program folder (soffice.bin, types.rdb, fundamentalrc).
  std::string programFolder = defaultProgramFolder();
  // Where the private profiles live: <cacheRoot>/Tarnwellsoft/edorixoffice by default.
  std::string profileRoot = defaultProfileRoot();
  // Starting and connecting an office (a first start on a new profile takes longest).
  std::chrono::milliseconds startTimeout{60000};
  // Multiplies the deadline of every call made to a running office; each deadline
  // follows the call's kind and the document's size (1: the figures the backend
  // measured, with room for a busy machine; tests use less to see a hung office end).
  double deadlineScale = 1.0;
  // How long a hidden office may do no work at all (no CPU time, no reading or writing)
  // while a call waits on it before it counts as hung and is ended, whatever the call's
  // deadline; a working office on a big document never pauses that long. 0 turns the
  // check off.
  std::chrono::milliseconds hangAfter{20000};
  // How long the hidden office keeps running, hidden and idle, after its last holder let
  // go, for the next document to find it started; 0 ends it as soon as nobody holds it.
  std::chrono::milliseconds keepIdleFor{0};

  // The settings of Edorix's own programs (the window, edorix-scan and the command line
  // take theirs from here, so that a job played by one is the job of the others): the
  // hidden office stays running for three minutes after a job, for a repeat job a few
  // moments later.
  static OfficeSettings forPrograms();

  // The folder the build was configured with.
  static std::string defaultProgramFolder();
  // <cacheRoot>/Tarnwellsoft/edorixoffice.
  static std::string defaultProfileRoot();
};

}  // namespace edorix::platform::office
