#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace edorix::platform::office {

// Enforces call deadlines and watches the office's progress: an armed deadline that
// passes runs its action (ending the office that did not answer), and a repeated check
// runs at its interval (telling a working office from a stopped one), both on the
// watchdog's own thread, the only thread of the office layer. The thread starts with
// the first armed entry.
class Watchdog {
 public:
  using Ticket = std::uint64_t;

  Watchdog() = default;
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Arms `action` to run once `timeout` has passed, unless disarmed before.
  Ticket arm(std::chrono::milliseconds timeout, std::function<void()> action);
  // Runs `check` every `interval` until it returns true (it has acted; the ticket then
  // counts as fired) or the ticket is disarmed.
  Ticket repeat(std::chrono::milliseconds interval, std::function<bool()> check);
  // Disarms a ticket; true when its action has already run (or its check acted). An
  // action or check that is running finishes first, so none acts after this returns.
  bool disarm(Ticket ticket);

 private:
  struct Entry {
    std::chrono::steady_clock::time_point deadline;  // when it runs next
    std::function<bool()> action;                    // true: it has acted, never again
    std::chrono::milliseconds interval{0};           // of a repeated check; 0 runs once
    bool fired = false;
  };
  Ticket add(Entry entry);
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;  // an action has finished
  std::map<Ticket, Entry> m_entries;
  Ticket m_next = 1;
  Ticket m_running = 0;  // the ticket whose action runs now; 0 for none
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace edorix::platform::office
