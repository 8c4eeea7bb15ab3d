#pragma once

#include <string>

// Fixed places of the program on this machine. Code that works in these places
// takes them as parameters, so tests point them into a temporary folder.
namespace edorix::platform {

// The per-user cache root: $XDG_CACHE_HOME, else ~/.cache; never a shared folder.
std::string cacheRoot();

// The root that holds the detection workspace: <cacheRoot>/Tarnwellsoft/edorixtemp.
std::string workspaceRoot();

// The user's folder of merged PDFs, ~/paginor/: absolute, ending in "/". The home
// folder is $HOME, or the user database's when that is unset.
std::string paginorFolder();

// The folder of the running executable, without a trailing separator; empty when
// it cannot be read.
std::string programFolder();

// `path` without its trailing separators; the root "/" stays as it is.
std::string withoutTrailingSeparators(std::string path);

// Joins a folder and a name with the native separator, without doubling it when
// the folder already ends in one (the root "/").
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace edorix::platform
