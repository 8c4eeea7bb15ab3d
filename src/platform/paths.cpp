/*
 * Finds per-user places from the environment. The cache root comes from XDG_CACHE_HOME when it is
 * absolute, the paginor folder from HOME or the password database, and the program folder from
 * /proc/self/exe.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace edorix::platform {

std::string cacheRoot() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  // With HOME unset too, this yields the absolute "/.cache".
  return std::string(home ? home : "") + "/.cache";
}

std::string workspaceRoot() { return cacheRoot() + "/Tarnwellsoft/edorixtemp"; }

std::string paginorFolder() {
  std::string home;
  if (const char* given = std::getenv("HOME"); given && *given == '/') {
    home = given;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    home = user->pw_dir;
  }
  // The name's own trailing slash keeps the result ending in "/": "/home/u/paginor/", or
  // "/paginor/" without a home.
  return joinPath(home.empty() ? "/" : home, "paginor/");
}

std::string programFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace edorix::platform
