#pragma once

#include <ctime>
#include <string>

// The rules of the output modes: the folder PickFolder keeps, the folder the
// merged-file dialog shows for it, and the merge stamp of merged file names.
namespace edorix::printopts {

// What a merged file's name starts with, before the merge stamp.
inline constexpr const char* kMergedNamePrefix = "Merlox-";

// The chosen PDF folder for a path the folder chooser gave: the root "/" stays
// "/", any other folder loses its trailing separators; empty stays empty.
std::string chosenFolderText(const std::string& path);

// The folder of the merged file (`Text2` of `Form5`) for the chosen PDF folder:
// `defaultFolder` when none has been chosen (empty), the root "/" as it is, and any
// other folder with "/" appended.
std::string mergedFileFolder(const std::string& chosen, const std::string& defaultFolder);

// The merge stamp of a local date and time: its text in the form
// "yyyy/MM/dd HH:mm:ss" with every ":", "-", " ", "/" and "\" removed, so 14 digits
// that sort as the times do, whatever the locale. Midnight keeps its time digits.
std::string mergeStamp(const std::tm& local);

// The merge stamp of the moment `time` in the local time zone.
std::string mergeStampAt(std::time_t time);

// "Merlox-" followed by the merge stamp of now: the merged file's default name.
std::string defaultMergedFileName();

}  // namespace edorix::printopts
