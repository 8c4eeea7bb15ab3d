#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace edorix::platform::office {

// Enforces call deadlines: an armed deadline that passes runs its action (ending the
// office that did not answer) on the watchdog's own thread, the only thread of the
// office layer. The thread starts with the first armed deadline.
class Watchdog {
 public:
  using Ticket = std::uint64_t;

  Watchdog() = default;
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Arms `action` to run once `timeout` has passed, unless disarmed before.
  Ticket arm(std::chrono::milliseconds timeout, std::function<void()> action);
  // Disarms a ticket; true when its action has already run. An action that is running
  // finishes first, so none acts after this returns.
  bool disarm(Ticket ticket);

 private:
  struct Entry {
    std::chrono::steady_clock::time_point deadline;
    std::function<void()> action;
    bool fired = false;
  };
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
