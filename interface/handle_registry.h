// The set of live stream handles, and the two handle checks.
//
// A handle is the address of a VideoStream. Before anything reads through a
// handle it is looked up here: a pointer that is not a live stream (never
// created, already destroyed, zeroed memory, garbage) is answered with
// ErrBadHandle without being dereferenced. Only then are the magic and the
// state read. The set is process-wide and guarded by a mutex, so streams may
// be created and destroyed from any thread.
#pragma once

#include <cstddef>

#include "orvvid.h"

namespace orv {

// Adds a stream once its creation has succeeded; false when there is no
// memory for the entry.
bool RegisterStream(const VideoStream* stream);
// Removes a stream; afterwards every check answers ErrBadHandle for it.
void UnregisterStream(const VideoStream* stream);

// NULL: ErrInvalidArgument. Not live or wrong magic: ErrBadHandle. Else 0.
int CheckStreamHandleReadable(const VideoStream* stream);
// As readable, then ErrBusy while the stream is in StreamStateDecoding.
int CheckStreamHandleWritable(const VideoStream* stream);
// NULL: ErrInvalidArgument. Not live: ErrBadHandle. No magic or state test.
int CheckStreamHandleLive(const VideoStream* stream);

size_t LiveStreamCount();

}  // namespace orv
