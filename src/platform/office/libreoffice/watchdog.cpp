#include "platform/office/libreoffice/watchdog.h"

namespace edorix::platform::office {

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

Watchdog::Ticket Watchdog::arm(std::chrono::milliseconds timeout, std::function<void()> action) {
  std::lock_guard lock(m_mutex);
  const Ticket ticket = m_next++;
  m_entries[ticket] = Entry{std::chrono::steady_clock::now() + timeout, std::move(action)};
  if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  m_wake.notify_all();
  return ticket;
}

bool Watchdog::disarm(Ticket ticket) {
  std::unique_lock lock(m_mutex);
  // The action may signal a process by its id: it must be done before the caller reaps it.
  m_done.wait(lock, [&] { return m_running != ticket; });
  const auto it = m_entries.find(ticket);
  if (it == m_entries.end()) return false;
  const bool fired = it->second.fired;
  m_entries.erase(it);
  return fired;
}

void Watchdog::run() {
  std::unique_lock lock(m_mutex);
  while (!m_stop) {
    auto next = std::chrono::steady_clock::time_point::max();
    std::function<void()> due;
    for (auto& [ticket, entry] : m_entries) {
      if (entry.fired) continue;
      if (entry.deadline <= std::chrono::steady_clock::now()) {
        entry.fired = true;
        due = entry.action;
        m_running = ticket;
        break;
      }
      if (entry.deadline < next) next = entry.deadline;
    }
    if (due) {
      // Outside the lock: the action may take a moment, and the caller it unblocks
      // disarms its ticket right after.
      lock.unlock();
      due();
      lock.lock();
      m_running = 0;
      m_done.notify_all();
    } else if (next == std::chrono::steady_clock::time_point::max()) {
      m_wake.wait(lock);
    } else {
      m_wake.wait_until(lock, next);
    }
  }
}

}  // namespace edorix::platform::office
