#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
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
  // The jail a hidden office runs in: bubblewrap's program. The office then sees no network
  // and, of the file system, only its installation, its profile and a private temporary
  // folder in memory that holds the copy of its document and goes with it. Empty, or a
  // program that cannot make the jail (the kernel refuses user namespaces), and the office
  // runs unjailed with a temporary folder inside its profile (see README).
  std::string jailProgram = "/usr/bin/bwrap";
  // The address space each process of a hidden office may take, in bytes; 0 for no limit.
  // An office that reaches it is ended and its document fails for want of memory.
  std::uint64_t memoryLimit = 0;
  // A hidden office is replaced, between two documents, once it has loaded this many
  // (0: never for that reason) or once it holds more than replaceAboveBytes in memory
  // (0: never for that reason). Offices grow slowly over hundreds of documents.
  int documentsPerOffice = 0;
  std::uint64_t replaceAboveBytes = 0;

  // The settings of Edorix's own programs (the window, edorix-scan and the command line
  // take theirs from here, so that a job played by one is the job of the others): the
  // hidden office stays running for three minutes after a job, for a repeat job a few
  // moments later; each of `offices` offices side by side gets the memory limit
  // defaultMemoryLimit gives, or the one the environment variable EDORIX_OFFICE_MEMORY
  // sets; it is replaced after 500 documents or once past half its memory limit. The
  // environment variable EDORIX_OFFICE_JAIL names another jail program, or none when empty.
  static OfficeSettings forPrograms(int offices = 1);

  // The folder the build was configured with.
  static std::string defaultProgramFolder();
  // <cacheRoot>/Tarnwellsoft/edorixoffice.
  static std::string defaultProfileRoot();
  // The memory limit of each of `offices` offices on a machine of `machineBytes`: three
  // quarters of the machine shared among them, at least 1 GiB (an office takes half of
  // that to start) and at most 4 GiB.
  static std::uint64_t defaultMemoryLimit(std::uint64_t machineBytes, int offices);
  // A size as EDORIX_OFFICE_MEMORY takes it: a number of MiB, or of KiB, MiB or GiB with
  // the suffix K, M or G ("1500", "1500M", "2G"); nullopt when it is none or zero.
  static std::optional<std::uint64_t> parseMemorySize(const std::string& text);
};

}  // namespace edorix::platform::office
