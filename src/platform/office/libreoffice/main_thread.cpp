#include "platform/office/libreoffice/main_thread.h"

#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/implbase1.hxx>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace edorix::platform::office {

namespace {

// How long the main thread waits for the next call before it goes back to its own work.
// The calls of one document follow each other within a millisecond or so.
constexpr auto kLinger = std::chrono::milliseconds(100);
// How often a caller waiting for the main thread looks whether the office has ended.
constexpr auto kEndCheck = std::chrono::milliseconds(50);

}  // namespace

// What the caller and the callback share; the callback may outlive the lane.
struct MainThreadLane::State {
  std::mutex mutex;
  std::condition_variable changed;
  const std::function<CallResult()>* task = nullptr;  // waiting to be run
  bool held = false;     // the main thread is in the callback, or asked to come
  bool running = false;  // the task is being run
  bool done = false;     // the task has been run
  bool released = false;
  CallResult result;
  std::exception_ptr error;
};

namespace {

// Runs on the office's main thread (through the link): the lane's tasks, one after the
// other, until none comes for a moment or the lane lets go.
class Callback : public cppu::WeakImplHelper1<css::awt::XCallback> {
 public:
  explicit Callback(std::shared_ptr<MainThreadLane::State> state) : m_state(std::move(state)) {}

  void SAL_CALL notify(const css::uno::Any&) override {
    MainThreadLane::State& s = *m_state;
    std::unique_lock lock(s.mutex);
    while (s.changed.wait_for(lock, kLinger, [&] { return s.task || s.released; }) && !s.released) {
      const auto* task = s.task;
      s.task = nullptr;
      s.running = true;
      lock.unlock();
      CallResult result;
      std::exception_ptr error;
      try {
        result = (*task)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      s.running = false;
      s.done = true;
      s.result = std::move(result);
      s.error = error;
      s.changed.notify_all();
    }
    s.held = false;
  }

 private:
  std::shared_ptr<MainThreadLane::State> m_state;
};

}  // namespace

MainThreadLane::MainThreadLane(std::function<bool()> officeEnded)
    : m_officeEnded(std::move(officeEnded)), m_state(std::make_shared<State>()) {}

MainThreadLane::~MainThreadLane() { release(); }

void MainThreadLane::release() {
  const std::lock_guard lock(m_state->mutex);
  m_state->released = true;
  m_state->changed.notify_all();
}

CallResult MainThreadLane::run(const css::uno::Reference<css::uno::XComponentContext>& context,
                               const std::function<CallResult()>& body) {
  State& s = *m_state;
  std::unique_lock lock(s.mutex);
  s.task = &body;
  s.done = false;
  s.released = false;
  if (!s.held) {
    s.held = true;
    lock.unlock();
    try {
      css::awt::AsyncCallback::create(context)->addCallback(new Callback(m_state), css::uno::Any());
    } catch (...) {
      lock.lock();
      s.held = false;
      s.task = nullptr;
      throw;
    }
    lock.lock();
  } else {
    s.changed.notify_all();
  }
  while (!s.changed.wait_for(lock, kEndCheck, [&] { return s.done; })) {
    // An office that ended before calling back never will; a task already running
    // learns of the end from its own calls and finishes.
    if (!s.running && s.task && m_officeEnded()) {
      s.task = nullptr;
      s.held = false;
      throw css::lang::DisposedException("the office ended before it could run the call");
    }
  }
  if (s.error) std::rethrow_exception(std::exchange(s.error, nullptr));
  return std::move(s.result);
}

}  // namespace edorix::platform::office
