#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace edorix::test {

// Processes whose command line contains `text` (e.g. a test's private office profile root).
std::vector<pid_t> processesMentioning(const std::string& text);
// Sends `signal` to each process whose command line contains `text`; how many got it.
int signalProcessesMentioning(const std::string& text, int signal);

}  // namespace edorix::test
