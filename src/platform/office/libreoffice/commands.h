#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/office/automation.h"

// What the backend sends to the office, as plain data: the office's command line,
// the properties of a load, a PDF export and a print, and the configuration a
// presentation's print needs. Built here without UNO, so that each can be checked
// without an office; uno_session converts the properties to UNO values as they are.
namespace edorix::platform::office {

// A property value as the office takes it: a flag, a short number (the counts and the
// office's enumerated constants) or a text.
using PropertyValue = std::variant<bool, std::int16_t, std::string>;

// One named value of a property sequence.
struct Property {
  std::string name;
  PropertyValue value;

  bool operator==(const Property&) const = default;
};

using PropertyList = std::vector<Property>;

// The office's constants that the load passes, as numbers (checked against the UNO
// headers where the properties are converted).
inline constexpr std::int16_t kUpdateDocModeNoUpdate = 0;
inline constexpr std::int16_t kMacroExecModeNeverExecute = 0;

// How an office of Edorix is started.
struct OfficeLaunch {
  std::string programFolder;  // LibreOffice's program folder
  std::string profileFolder;  // the profile the office runs on (absolute)
  std::string pipeName;       // the pipe it accepts connections on
  bool visible = false;       // false: headless and invisible, without a start document
};

// The office's argument vector, the program's absolute path first: soffice.bin, headless,
// invisible, for a hidden office; soffice with windows for a visible one. Both run on
// `profileFolder` and accept UNO connections on the pipe; no argument is ever quoted.
std::vector<std::string> officeCommandLine(const OfficeLaunch& launch);

// The environment of a hidden office: `parent`'s variables ("NAME=value"), with the C
// library asked to back the office's heap by transparent huge pages where the system
// allows them on request. An office maps and touches hundreds of megabytes while it
// starts and loads; in pages of 2 MB that is a fraction of the page faults, which are
// what limits several offices side by side. A GLIBC_TUNABLES of the user's is kept, and
// one that already names glibc.malloc.hugetlb is left as it is.
std::vector<std::string> hiddenOfficeEnvironment(const std::vector<std::string>& parent);

// What the jail of a hidden office holds besides the office's installation.
struct JailLaunch {
  std::string jailProgram;            // bubblewrap
  std::string programFolder;          // the office's program folder (its installation, read-only)
  std::string profileFolder;          // bound read-write at its own path
  std::uint64_t temporaryBytes = 0;   // the size of its /tmp, in memory; 0: the tmpfs default
  std::vector<std::string> sockets;   // local sockets bound in at their own paths (printing)
  std::vector<std::string> readOnly;  // further files or folders bound in read-only, if present
  int infoFd = -1;                    // where bubblewrap reports the jail's process id; -1: nowhere
};

// The argument vector that runs `office` (an argument vector, absolute path first) in a
// jail: new user, mount, process, network, IPC and host-name namespaces, no network at
// all, and a file system of the system's programs and libraries, the fonts and office
// configuration of /etc, the office's profile, the bound sockets and a /tmp in memory
// of `temporaryBytes`. Nothing of the user's home or of any other folder is in it. The
// jail ends with the process that started it.
std::vector<std::string> jailCommandLine(const JailLaunch& jail,
                                         const std::vector<std::string>& office);

// The environment of a jailed office: from `parent`, only what the office reads for its
// language, time zone, home, printing and the C library's tuning, with TMPDIR at /tmp.
// Nothing else of the user's environment (a token, a proxy) goes in.
std::vector<std::string> jailedEnvironment(const std::vector<std::string>& parent);

// What a jail holds of the user's own settings, as `environment` points at them: the print
// scheduler's socket (CUPS_SERVER when it names one, else the scheduler's usual socket),
// and, read-only, the print client's configuration (CUPS_SERVERROOT, else
// /etc/cups/client.conf), the user's printer choices (~/.cups), which make the user's
// default printer the office's, and the user's own fonts and their configuration, so that
// a document is laid out as the user's office lays it out. Sockets that do not exist are
// left out.
struct JailUserSettings {
  std::vector<std::string> sockets;
  std::vector<std::string> readOnly;
};
JailUserSettings jailUserSettings(const std::vector<std::string>& environment);

// The connection description of a pipe, "pipe,name=<pipe>".
std::string pipeConnection(const std::string& pipeName);

// The socket file through which the office of user `uid` accepts connections on a pipe:
// /tmp/OSL_PIPE_<uid>_<pipe>. The office leaves it behind when it is killed.
std::string pipeSocketPath(const std::string& pipeName, unsigned uid);

// The socket file of a pipe in a jailed office's /tmp: /tmp/OSL_PIPE_<pipe>. The jail has
// no user accounts, so the office, which cannot name its user, leaves the number out.
std::string jailedPipeSocketPath(const std::string& pipeName);

// The pipe on which every office listens for a second start on its profile, to take over
// that start's documents: "SingleOfficeIPC_" and the MD5 digest of the profile's URL (as
// UTF-16LE text) in hexadecimal digits, each byte without a leading zero, as the office
// names it. Its socket is left behind as well when the office is killed.
std::string singleOfficePipeName(const std::string& profileUrl);

// The properties of loading a document: hidden unless `visible`, links not updated,
// macros never executed.
PropertyList loadProperties(bool visible);

// The export filter that writes a PDF of a document of this kind.
std::string pdfExportFilter(AutomationKind kind);

// The properties of storing a document of this kind as a PDF.
PropertyList pdfExportProperties(AutomationKind kind);

// The options of the PDF export filter: no outline, as the Office programs write none
// when they save or export a PDF (an outline's entry counts would otherwise pass for
// the page count of a document with more headings than pages).
PropertyList pdfFilterData();

// What a print asks beyond the printer: copies and collation when given.
struct PrintJob {
  std::optional<int> copyCount;  // 1..999; nullopt: the office's default (one copy)
  std::optional<bool> collate;
};

// The properties of a print: CopyCount and Collate when the job gives them, then
// Wait, so that the call returns once the job is spooled.
PropertyList printProperties(const PrintJob& job);

// One value of the office's configuration.
struct ConfigurationItem {
  std::string node;  // e.g. "/org.openoffice.Office.Impress/Print/Other"
  std::string property;
  bool value = false;

  bool operator==(const ConfigurationItem&) const = default;
};

// The office's print configuration for one print of a presentation: hidden slides
// printed or not, slides fitted to the page or not. The office's presentation printing
// takes these only from its configuration, so they are set for that print and the
// values before it put back afterwards.
std::vector<ConfigurationItem> presentationPrintConfiguration(bool printHiddenSlides,
                                                              bool fitToPage);

}  // namespace edorix::platform::office
