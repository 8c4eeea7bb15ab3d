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
  return add({std::chrono::steady_clock::now() + timeout, [action = std::move(action)] {
                action();
                return true;
              }});
}

Watchdog::Ticket Watchdog::repeat(std::chrono::milliseconds interval, std::function<bool()> check) {
  return add({std::chrono::steady_clock::now() + interval, std::move(check), interval});
}

Watchdog::Ticket Watchdog::add(Entry entry) {
  std::lock_guard lock(m_mutex);
  const Ticket ticket = m_next++;
  m_entries[ticket] = std::move(entry);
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
    Entry* due = nullptr;
    for (auto& [ticket, entry] : m_entries) {
      if (entry.fired) continue;
      if (entry.deadline <= std::chrono::steady_clock::now()) {
        due = &entry;
        m_running = ticket;
        break;
      }
      if (entry.deadline < next) next = entry.deadline;
    }
    if (due) {
      // Outside the lock: the action may take a moment, and the caller it unblocks
      // disarms its ticket right after. The entry stays where it is meanwhile, as
      // disarm waits for it, so a repeated check keeps its state from run to run.
      lock.unlock();
      const bool acted = due->action();
      lock.lock();
      due->fired = acted || due->interval.count() <= 0;
      due->deadline = std::chrono::steady_clock::now() + due->interval;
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
