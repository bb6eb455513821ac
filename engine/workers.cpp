/*
 * Builds, runs and tears down the set of slice decoders that hangs off one VideoStream.
 * CreateWorkers makes the context array, the slice plan and then one context per worker; each
 * started thread loops in RunWorkerThread, which calls DecodeWorkerSlices once per wake-up.
 * FreeWorkers is both the normal teardown and the cleanup for a half-finished CreateWorkers, so
 * pointers are stored where it finds them as soon as they exist. The loops over the context array
 * rely on threadCount still being the count it was built with.
 */
#include "engine/workers.h"

#include <atomic>
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/slice_context.h"
#include "engine/slice_layer.h"
#include "engine/slice_plan.h"
#include "engine/video_stream.h"
#include "frame/aligned_alloc.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace orv {
namespace {

// AllocAligned aligns to 512 whatever is asked; this value only has to pass its power-of-two and
// upper-limit check.
constexpr size_t kContextAlignment = 32;
constexpr int kMaxWorkers = kMaxPlanWorkers;

// Stop flag and fault flag are written and read by different threads; the
// events order them, the atomic access keeps concurrent stores well defined.
void StoreFlag(int32_t& flag, int32_t value) {
  std::atomic_ref<int32_t>(flag).store(value, std::memory_order_relaxed);
}
int32_t LoadFlag(int32_t& flag) { return std::atomic_ref<int32_t>(flag).load(std::memory_order_relaxed); }

}  // namespace

void DecodeWorkerSlices(SliceContext* context) {
  const VideoStream* stream = context->stream;
  const ChunkBuffer* chunk = context->reader.chunk;
  const SlicePlan* plan = stream->slicePlan;
  // The index is checked before it subscripts headOfWorker; a context without a chunk or plan
  // decodes nothing and reports no error.
  if (chunk == nullptr || plan == nullptr || context->index < 0 || context->index >= kMaxPlanWorkers) return;
  // The dispatch has checked the slice run against the list and the data
  // and planned it (engine/slice_plan.h).
  const int32_t first = chunk->firstSlice;
  // The plan keeps one linked list per worker: headOfWorker gives the first slice, nextOfWorker
  // the following one, and a negative value ends it. Plan indices count from the chunk's first
  // slice, while offsets covers the whole chunk: with firstSlice 5, plan slice 2 starts at
  // offsets[7].
  for (int32_t i = plan->headOfWorker[context->index]; i >= 0; i = plan->nextOfWorker[i]) {
    context->sliceFirstAddress = plan->firstAddress[i];
    context->sliceLastAddress = plan->lastAddress[i];
    context->sliceBounded = 1;
    SetByteOffset(&context->reader, chunk->offsets[first + i]);
    DecodeSlice(context);
  }
  context->sliceBounded = 0;
}

int RunWorkerThread(void* argument) {
  auto* context = static_cast<SliceContext*>(argument);
  VideoStream* stream = context->stream;
  for (;;) {
    WaitEvent(context->startEvent);
    // The flag is read only after a wake-up, so stopping needs both the flag and the start event.
    // No done event is set on this path; StopWorkers waits by joining.
    if (LoadFlag(stream->stopWorkers) != 0) return 0;
    try {
      DecodeWorkerSlices(context);
    } catch (...) {
      // The conflict mark is stored before the done event, so whoever wakes on that event can
      // already see it. Without the event a waiter would block on a thread that has ended.
      StoreFlag(stream->threadConflict, 1);
      SetEvent(context->doneEvent);
      return 0;
    }
    SetEvent(context->doneEvent);
  }
}

int CreateWorkers(VideoStream* stream) {
  int32_t n = stream->threadCount;
  // The corrected count is written back because StopWorkers and FreeWorkers loop up to
  // threadCount; a count of 0 becomes 1.
  if (n < 1 || n > kMaxWorkers) n = stream->threadCount = 1;

  auto** contexts = static_cast<SliceContext**>(AllocAligned(sizeof(SliceContext*) * size_t(n), kContextAlignment));
  if (contexts == nullptr) return ErrNoMemory;
  std::memset(contexts, 0, sizeof(SliceContext*) * size_t(n));
  stream->sliceContexts = contexts;
  if (n > 1) {
    stream->waitHandles = static_cast<Event**>(AllocAligned(sizeof(Event*) * size_t(n), kContextAlignment));
    if (stream->waitHandles == nullptr) {
      FreeWorkers(stream);
      return ErrNoMemory;
    }
    std::memset(stream->waitHandles, 0, sizeof(Event*) * size_t(n));
  }
  // Cleared before any thread starts, since a thread that found it set would end at its first
  // wake-up.
  StoreFlag(stream->stopWorkers, 0);
  stream->slicePlan = CreateSlicePlan();
  if (stream->slicePlan == nullptr) {
    FreeWorkers(stream);
    return ErrNoMemory;
  }

  for (int32_t k = 0; k < n; ++k) {
    auto* context = static_cast<SliceContext*>(AllocAligned(sizeof(SliceContext), kContextAlignment));
    if (context == nullptr) {
      FreeWorkers(stream);
      return ErrNoMemory;
    }
    // Zeroing leaves the thread and event pointers null, which is how StopWorkers recognises a
    // context whose thread was never started.
    std::memset(static_cast<void*>(context), 0, sizeof(SliceContext));
    context->stream = stream;
    context->index = k;
    context->callbackEvent.userArgument = stream->userArgument;
    contexts[k] = context;
    if (k == 0) continue;
    context->startEvent = CreateEvent();
    context->doneEvent = CreateEvent();
    if (context->startEvent == nullptr || context->doneEvent == nullptr) {
      FreeWorkers(stream);
      return ErrNoMemory;
    }
    // Started last: the new thread waits on startEvent at once and uses the context's stream and
    // index when woken.
    context->thread = StartThread(RunWorkerThread, context);
    if (context->thread == nullptr) {
      FreeWorkers(stream);
      return ErrNoMemory;
    }
  }
  return 0;
}

void StopWorkers(VideoStream* stream) {
  SliceContext** contexts = stream->sliceContexts;
  if (contexts == nullptr) return;
  // The flag goes up before any start event, so no woken thread can miss it and go back to sleep.
  StoreFlag(stream->stopWorkers, 1);
  const int32_t n = stream->threadCount;
  for (int32_t k = 1; k < n; ++k) {
    if (contexts[k] != nullptr && contexts[k]->thread != nullptr) SetEvent(contexts[k]->startEvent);
  }
  // One thread after the other: together that is the wait for all of them.
  for (int32_t k = 1; k < n; ++k) {
    if (contexts[k] == nullptr || contexts[k]->thread == nullptr) continue;
    CloseThread(contexts[k]->thread);  // joins
    // Cleared so that a second call, such as the one FreeWorkers makes, neither signals nor joins
    // this thread again.
    contexts[k]->thread = nullptr;
  }
}

int FreeWorkers(VideoStream* stream) {
  // The threads must have ended before anything below is freed, as they use the events, contexts
  // and plan.
  StopWorkers(stream);
  FreeAligned(stream->waitHandles);
  stream->waitHandles = nullptr;
  SliceContext** contexts = stream->sliceContexts;
  if (contexts != nullptr) {
    // The array may be only partly filled when creation failed.
    const int32_t n = stream->threadCount > 0 && stream->threadCount <= kMaxWorkers ? stream->threadCount : 0;
    for (int32_t k = 0; k < n; ++k) {
      SliceContext* context = contexts[k];
      if (context == nullptr) continue;
      DestroyEvent(context->startEvent);
      DestroyEvent(context->doneEvent);
      FreeAligned(context);
    }
    FreeAligned(contexts);
  }
  stream->sliceContexts = nullptr;
  FreeSlicePlan(stream->slicePlan);
  stream->slicePlan = nullptr;
  StoreFlag(stream->stopWorkers, 0);
  return 0;
}

int SetWorkerCount(VideoStream* stream, int count) {
  if (count < 1 || count > kMaxWorkers) return ErrInvalidArgument;
  if (count == stream->threadCount && stream->sliceContexts != nullptr) return 0;
  // Header pointers live in worker 0's record; a host that reads them later
  // still finds them after a change of the thread count.
  UserCallbackEvent kept{};
  const bool keep = stream->sliceContexts != nullptr && stream->sliceContexts[0] != nullptr;
  // Copied by value, because FreeWorkers frees the record it comes from.
  if (keep) kept = stream->sliceContexts[0]->callbackEvent;

  FreeWorkers(stream);
  // Changed only after FreeWorkers, which needs the old count to reach every old context.
  stream->threadCount = count;
  int result = CreateWorkers(stream);
  if (result != 0) {
    // A single worker needs no wait handles, events or thread, so this can succeed where the
    // larger set failed.
    stream->threadCount = 1;
    if (CreateWorkers(stream) != 0) stream->sliceContexts = nullptr;
    result = ErrNoMemory;
  }
  if (keep && stream->sliceContexts != nullptr) {
    UserCallbackEvent& event = stream->sliceContexts[0]->callbackEvent;
    event = kept;
    // Only the header pointers belong to the stream; the rest pointed into
    // the old context.
    event.slice = nullptr;
    event.macroblock = nullptr;
    event.motionVectors = nullptr;
    event.userData = nullptr;
    event.userArgument = stream->userArgument;
  }
  return result;
}

void ApplyUserArgument(VideoStream* stream) {
  // Nothing is lost without contexts: CreateWorkers copies the stream's userArgument into each one
  // it makes.
  if (stream->sliceContexts == nullptr) return;
  for (int32_t k = 0; k < stream->threadCount; ++k) {
    if (stream->sliceContexts[k] != nullptr) stream->sliceContexts[k]->callbackEvent.userArgument = stream->userArgument;
  }
}

}  // namespace orv
