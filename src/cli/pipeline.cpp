/*
 * Runs detection on worker threads while handing results on in submission order, through a ring of
 * slots indexed by submission number. submit blocks while the ring is full, workers detect without
 * the lock, and whichever worker finishes becomes the single deliverer for the finished run at the
 * head.
 */
#include "cli/pipeline.h"

#include <algorithm>

namespace edorix::cli {

DetectPipeline::DetectPipeline(unsigned threads, std::size_t window, Deliver deliver)
    : m_deliver(std::move(deliver)), m_slots(std::max<std::size_t>(window, 1)) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) m_threads.emplace_back([this] { work(); });
}

DetectPipeline::~DetectPipeline() { finish(); }

void DetectPipeline::submit(std::string document) {
  std::unique_lock lock(m_mutex);
  // With window 4 and document 7 not yet delivered, document 11 waits: 11 - 7 = 4 is not below 4.
  m_progress.wait(lock, [this] { return m_submitted - m_delivered < m_slots.size(); });
  m_slots[m_submitted % m_slots.size()] = {std::move(document), std::nullopt};
  m_waiting.push(m_submitted++);
  m_workReady.notify_one();
}

void DetectPipeline::finish() {
  {
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [this] { return m_delivered == m_submitted; });
    m_closing = true;
  }
  m_workReady.notify_all();
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
}

void DetectPipeline::work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_workReady.wait(lock, [this] { return !m_waiting.empty() || m_closing; });
    // Reached empty only when closing; queued work is still taken first.
    if (m_waiting.empty()) return;
    const std::size_t number = m_waiting.front();
    m_waiting.pop();
    const std::string document = m_slots[number % m_slots.size()].document;
    lock.unlock();
    detect::DocumentReading reading = detect::detectDocument(document);
    lock.lock();
    m_slots[number % m_slots.size()].reading = std::move(reading);
    deliverReady(lock);
  }
}

void DetectPipeline::deliverReady(std::unique_lock<std::mutex>& lock) {
  // One thread delivers at a time, so the order holds; the others leave what they
  // finished for it and go on detecting.
  if (m_delivering) return;
  m_delivering = true;
  for (;;) {
    Slot& slot = m_slots[m_delivered % m_slots.size()];
    if (m_delivered == m_submitted || !slot.reading) break;
    const Slot ready = std::move(slot);
    // The moved-from optional may stay engaged; resetting it keeps the reused slot from looking
    // finished.
    slot.reading.reset();
    lock.unlock();
    m_deliver(ready.document, *ready.reading);
    lock.lock();
    // Counted only after the callback returns, so finish() never closes while a delivery is
    // running.
    ++m_delivered;
    m_progress.notify_all();
  }
  m_delivering = false;
}

}  // namespace edorix::cli
