#pragma once

#include <optional>
#include <string>

// Private office profiles below a root folder (by default in the user's cache), each
// configured for the office of `programFolder` when it is new.
namespace edorix::platform::office {

// A profile for a hidden office, held for as long as the object lives: <root>/hidden-<n>,
// the first slot no other running office of this user holds (an flock on
// <root>/hidden-<n>.lock). Slots are reused, so later starts find a ready profile.
class HiddenProfile {
 public:
  // The first free slot, created and configured when new; nullopt and *error when
  // the root cannot be written.
  static std::optional<HiddenProfile> acquire(const std::string& root,
                                              const std::string& programFolder, std::string* error);
  HiddenProfile(HiddenProfile&& other) noexcept;
  HiddenProfile& operator=(HiddenProfile&& other) noexcept;
  ~HiddenProfile();

  // The profile folder.
  const std::string& path() const { return m_path; }
  // Empties the profile, so that the next start creates it afresh (after a failed start).
  void reset();

 private:
  HiddenProfile(std::string path, std::string programFolder, int lockFd);
  std::string m_path;
  std::string m_programFolder;
  int m_lockFd = -1;
};

// The profile of visible offices, <root>/visible, configured when new. Visible offices
// share it on purpose: a second start hands its document to the running office.
std::optional<std::string> visibleProfile(const std::string& root, const std::string& programFolder,
                                          std::string* error);

// file:// URL of an absolute local path, with the characters a URL cannot hold escaped.
std::string fileUrl(const std::string& path);

}  // namespace edorix::platform::office
