#pragma once

#include <optional>
#include <string>

// What makes a document open read-only in the office's sense, besides the office's own
// verdict on the load: the file's permissions, and another office that holds it.
namespace edorix::platform::office {

// True when this user may not write the file: its permissions (or a read-only file
// system) deny it. Root, whom permissions do not stop, counts a file without any write
// permission bit (mode 0444, say) as read-only, as the read-only attribute of a file
// stops every user elsewhere.
bool fileIsReadOnly(const std::string& path);

// The office named by a LibreOffice lock file.
struct OfficeLock {
  std::string user;     // the office user's name
  std::string host;     // the host the office runs on
  std::string profile;  // the office's profile (user installation) as a file URL
};

// The lock file the office puts beside a document it has open: ".~lock.<name>#" in the
// document's folder.
std::string lockFilePath(const std::string& documentPath);

// The office a lock file's text names: comma-separated fields (a backslash escapes the
// next character) ending in ';', the user, system user, host, time and profile URL;
// nullopt when the text is no such lock.
std::optional<OfficeLock> parseOfficeLock(const std::string& text);

// True when the document at `path` is held by another running office: a lock file
// beside it names an office on another host (which cannot be checked, so it counts), or
// an office on this host whose profile a running office process uses. A lock left by an
// office that no longer runs (one that crashed or was killed) does not count.
bool lockedByAnotherOffice(const std::string& path);

}  // namespace edorix::platform::office
