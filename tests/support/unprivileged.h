#pragma once

#include <functional>
#include <string>

namespace edorix::test {

// Runs `body` as an unprivileged user (nobody) when the tests run as root, as CI
// does, so that permissions stop it as they stop any user; otherwise runs it as
// it is. `folder` and everything below it is handed to that user first. Returns
// what `body` returned, or a text starting with "<" when it could not run.
std::string asUnprivilegedUser(const std::string& folder, const std::function<std::string()>& body);

}  // namespace edorix::test
