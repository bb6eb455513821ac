// The workers that decode the slices of a picture in parallel.
//
// VideoStream.threadCount workers each own one SliceContext. Worker 0 is the
// caller's thread; workers 1..n-1 are threads that sleep on their auto-reset
// start event between pictures and signal their done event once per picture
// (engine/dispatch.h wakes them). A worker thread runs its slices under a
// guard: an exception that escapes the slice layer marks
// VideoStream.threadConflict, signals done and ends that thread.
#pragma once

#include "orvvid.h"

namespace orv {

struct SliceContext;

// Makes threadCount zeroed contexts (each carrying the stream's user
// argument) and threadCount - 1 started threads. 0, or ErrNoMemory after
// removing whatever it had made (no context array is left then).
int CreateWorkers(VideoStream* stream);

// Sets the stop flag, wakes every worker thread and waits until all of them
// have ended. Threads that already ended (after a failure) are fine.
void StopWorkers(VideoStream* stream);

// Closes every thread and event and frees the contexts and both arrays.
// Stops the threads first if that was not done. Always 0.
int FreeWorkers(VideoStream* stream);

// Stops and removes the workers and makes `count` new ones (1..64). The
// header pointers of worker 0's event record are carried over. 0; when the
// new set cannot be made, ErrNoMemory with a single worker in place (or none
// if even that fails).
int SetWorkerCount(VideoStream* stream, int count);

// Writes VideoStream.userArgument into every worker's event record.
void ApplyUserArgument(VideoStream* stream);

// The slices of the current chunk's picture that the stream's slice plan
// gives the context's worker (engine/slice_plan.h), in stream order, each
// bounded by its span. Exceptions other than the slice layer's own pass
// through to the caller's guard.
void DecodeWorkerSlices(SliceContext* context);

// The procedure of every further worker thread; 0 when it ends.
int RunWorkerThread(void* context);

}  // namespace orv
