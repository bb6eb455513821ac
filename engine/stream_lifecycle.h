// Creating and destroying streams over a StreamSource.
//
// The exports orvCreateVideoStream, orvDestroyVideoStream,
// orvConnectVideoStream and orvDisconnectVideoStream reach these through
// interface/entry_points.h; the two engine steps are also used on their own
// by code that builds a private copy of a stream context.
#pragma once

#include "orvvid.h"

namespace orv {

// Sets every field to its default and builds the engine's parts (bit reader
// and chunk buffer, worker contexts). 0, or ErrNoMemory after freeing what it
// had made. Keeps VideoStream.decoderId and VideoStream.source.
int InitStreamEngine(VideoStream* stream, int externalBuffer);

// Releases everything the engine owns; copes with a record that
// InitStreamEngine never reached or did not finish. 0, ErrInvalidArgument
// for NULL, ErrBusy while decoding.
int DestroyStreamEngine(VideoStream* stream);

}  // namespace orv
