#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/office/result.h"

// Calls to a hidden office made on the office's main thread. A call that comes over the
// UNO link runs on one of the office's connection threads, while the main thread goes on
// with its own idle work: after a big text document is loaded it lays the document out,
// counts its words and checks its spelling in the background, taking turns with the
// export for the office's one lock, so that the export takes half as long again as the
// office's own conversion. Asked to call back from its main thread, the office runs the
// calls made from within that callback on the main thread itself, which does nothing else
// meanwhile, as in its own conversion. Not part of the layer's public interface.
namespace edorix::platform::office {

namespace css = ::com::sun::star;

class MainThreadLane {
 public:
  // `officeEnded` tells whether the office process has ended (called while waiting).
  explicit MainThreadLane(std::function<bool()> officeEnded);
  // Lets go of the office's main thread.
  ~MainThreadLane();
  MainThreadLane(const MainThreadLane&) = delete;
  MainThreadLane& operator=(const MainThreadLane&) = delete;

  // Runs `body` on a thread whose calls to the office the office runs on its main thread,
  // and waits for it; what `body` throws is thrown here. The main thread stays with the
  // lane for a moment after `body`, so that the next call of the same document follows
  // without the office's idle work in between. Throws DisposedException when the office
  // ended before `body` could start, and what the office throws when it cannot call back.
  CallResult run(const css::uno::Reference<css::uno::XComponentContext>& context,
                 const std::function<CallResult()>& body);
  // Gives the office's main thread back at once: before the office is asked to
  // terminate, which needs it, and before the link to it goes.
  void release();

  struct State;

 private:
  std::function<bool()> m_officeEnded;
  std::shared_ptr<State> m_state;
};

}  // namespace edorix::platform::office
