#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "detect/package_reader.h"

// Detection of many documents on several threads, the results handed on in the order
// the documents came in.
namespace edorix::cli {

class DetectPipeline {
 public:
  // Receives each document with its reading, in the order submitted, one at a time.
  using Deliver =
      std::function<void(const std::string& document, const detect::DocumentReading& reading)>;

  // Starts `threads` (at least one) detecting threads. At most `window` documents are
  // between submission and delivery at once: a slow document holds back the ones after
  // it by no more than that, and memory stays bounded however many are submitted.
  DetectPipeline(unsigned threads, std::size_t window, Deliver deliver);
  // Waits for every submitted document (see finish()).
  ~DetectPipeline();
  DetectPipeline(const DetectPipeline&) = delete;
  DetectPipeline& operator=(const DetectPipeline&) = delete;

  // Queues a document; waits while the window is full.
  void submit(std::string document);
  // Waits until every submitted document has been delivered, then ends the threads.
  void finish();

 private:
  struct Slot {
    std::string document;
    std::optional<detect::DocumentReading> reading;
  };

  void work();
  // Hands on the finished documents at the head of the window; called with the lock held.
  void deliverReady(std::unique_lock<std::mutex>& lock);

  Deliver m_deliver;
  std::vector<Slot> m_slots;  // the window, document n in slot n % size
  std::queue<std::size_t> m_waiting;
  std::size_t m_submitted = 0;
  std::size_t m_delivered = 0;
  bool m_delivering = false;
  bool m_closing = false;
  std::mutex m_mutex;
  std::condition_variable m_workReady;
  std::condition_variable m_progress;
  std::vector<std::thread> m_threads;
};

}  // namespace edorix::cli
