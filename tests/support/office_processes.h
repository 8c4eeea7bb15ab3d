#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace edorix::test {

// Processes whose command line contains `text` (e.g. a test's private office profile root),
// the jails that hidden offices run in left out: the offices themselves.
std::vector<pid_t> processesMentioning(const std::string& text);
// Sends `signal` to each process whose command line contains `text`; how many got it.
int signalProcessesMentioning(const std::string& text, int signal);
// The socket file of the pipe the office `office` accepts connections on (from the
// --accept=pipe,name=... argument of its command line); empty when it names none.
std::string officePipeSocket(pid_t office);
// The socket files the process `office` listens on (its pipes), from /proc/net/unix.
std::vector<std::string> listeningSockets(pid_t office);
// What this process has sent to the office `office` over its UNO pipe and the office has
// not read yet, in the kernel's count (buffer sizes, so only comparisons are meaningful);
// -1 when this process holds no connection to that office.
long unreadBytesSentTo(pid_t office);

}  // namespace edorix::test
