/*
 * Wraps std::thread in a heap handle and reports a failed start as null instead of an exception.
 */
#include "platform/thread.h"

#include "platform/allocation.h"

#include <new>
#include <thread>

namespace orv {

struct Thread {
  std::thread thread;
};

Thread* StartThread(ThreadProc proc, void* argument) {
  if (TakeInjectedFailure()) return nullptr;
  Thread* t = new (std::nothrow) Thread;
  if (t == nullptr) return nullptr;
  try {
    // The lambda drops proc's return value.
    t->thread = std::thread([proc, argument] { proc(argument); });
  } catch (...) {  // std::system_error when the system has no thread to give
    delete t;
    return nullptr;
  }
  return t;
}

void JoinThreads(Thread* const* threads, int count) {
  for (int i = 0; i < count; ++i) {
    if (threads[i] != nullptr && threads[i]->thread.joinable()) threads[i]->thread.join();
  }
}

void CloseThread(Thread* thread) {
  if (thread == nullptr) return;
  // Deleting a joinable std::thread would call std::terminate, so the join comes first; after
  // JoinThreads it is skipped.
  if (thread->thread.joinable()) thread->thread.join();
  delete thread;
}

}  // namespace orv
