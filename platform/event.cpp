#include "platform/event.h"

#include "platform/allocation.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace orv {

struct Event {
  std::mutex mutex;
  std::condition_variable signal;
  bool signalled = false;
};

Event* CreateEvent() {
  if (TakeInjectedFailure()) return nullptr;
  return new (std::nothrow) Event;
}

void DestroyEvent(Event* event) { delete event; }

void SetEvent(Event* event) {
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = true;
  }
  event->signal.notify_one();
}

void WaitEvent(Event* event) {
  std::unique_lock<std::mutex> lock(event->mutex);
  event->signal.wait(lock, [event] { return event->signalled; });
  event->signalled = false;
}

void WaitAllEvents(Event* const* events, int count) {
  // Auto-reset events: waiting for each in turn consumes each signal once,
  // which is what one wait for all of them does.
  for (int i = 0; i < count; ++i) {
    if (events[i] != nullptr) WaitEvent(events[i]);
  }
}

}  // namespace orv
