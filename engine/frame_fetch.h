// Stepping forward: the engine side of orvNextVideoFrame,
// orvNextVideoFrameStreamOrder, orvGetNextVideoFrame,
// orvGetNextVideoFrameStreamOrder and orvGetVideoFrame (declared in
// interface/entry_points.h).
//
// A step runs the stream's fetch hook for its order with the stream marked
// StreamStateDecoding, so that a call arriving from one of the host's
// callbacks meanwhile is refused, and marks it idle again afterwards. The
// two end states survive the call: after the end of the source's data the
// next call must resume with a fresh chunk, and after the end of the stream
// every further call hands out one of the frames still held.
#pragma once

#include "engine/video_stream.h"

namespace orv {

// One step with `fetch` (VideoStream.fetchFrame or a sibling); the result of
// the hook. ErrNotSupported while no hook is installed.
int StepWithFetchHook(VideoStream* stream, FetchFrameFn fetch);

}  // namespace orv
