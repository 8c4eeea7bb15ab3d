#pragma once

#include <optional>
#include <string>

#include "platform/office/libreoffice/private_folders.h"

// Private office profiles below a root folder (by default in the user's cache), each
// configured for the office of `programFolder` when it is new.
namespace edorix::platform::office {

// A profile for a hidden office, held for as long as the object lives: <root>/hidden-<n>,
// the first slot no other running office of this user holds (an flock on
// <root>/hidden-<n>.lock). Slots are reused, so later starts find a ready profile. The root,
// the slot and the folders made in it are opened as PrivateFolder does, never through a link.
class HiddenProfile {
 public:
  // The first free slot, created and configured when new; nullopt and *error when
  // the root cannot be written.
  static std::optional<HiddenProfile> acquire(const std::string& root,
                                              const std::string& programFolder, std::string* error);
  HiddenProfile(HiddenProfile&&) noexcept = default;
  HiddenProfile& operator=(HiddenProfile&&) noexcept = default;
  ~HiddenProfile() = default;  // closing the lock file releases the slot

  // The profile folder.
  const std::string& path() const { return m_folder.path(); }
  // The profile's folder for the files of its office's documents (work/), new and empty:
  // what an earlier office on this slot left there goes. nullopt and *error when it
  // cannot be made.
  std::optional<PrivateFolder> freshWorkFolder(std::string* error) const;
  // The profile's temporary folder (tmp/), new and empty, for an office that runs
  // without a jail; nullopt and *error when it cannot be made.
  std::optional<PrivateFolder> freshTemporaryFolder(std::string* error) const;
  // Empties the profile, so that the next start creates it afresh (after a failed start).
  void reset();
  // Removes what offices of Edorix processes that were killed left in the slots below
  // `root` that no running office holds: the copies of their documents (work/) and
  // their temporary files (tmp/).
  static void sweepFreeSlots(const std::string& root);

 private:
  HiddenProfile(PrivateFolder root, PrivateFolder folder, std::string programFolder, UniqueFd lock);
  PrivateFolder m_root;
  PrivateFolder m_folder;
  std::string m_programFolder;
  UniqueFd m_lock;
};

// The profile of visible offices, <root>/visible, configured when new. Visible offices
// share it on purpose: a second start hands its document to the running office.
std::optional<std::string> visibleProfile(const std::string& root, const std::string& programFolder,
                                          std::string* error);

// file:// URL of an absolute local path, with the characters a URL cannot hold escaped.
std::string fileUrl(const std::string& path);

}  // namespace edorix::platform::office
