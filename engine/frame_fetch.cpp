// Stepping forward and the current frame.
#include "engine/frame_fetch.h"

#include "engine/navigation.h"
#include "interface/entry_points.h"

namespace orv {

int StepWithFetchHook(VideoStream* stream, FetchFrameFn fetch) {
  if (fetch == nullptr) return ErrNotSupported;
  // Frames come straight from the loop; a configured frame buffer sits
  // between the loop and the host and hands out its current frame.
  return RunMarkedBusy(stream, [&] {
    return FrameBufferConfigured(stream) ? StepFrameBufferForward(stream, fetch) : fetch(stream, nullptr);
  });
}

int NextFrame(VideoStream* stream) { return StepWithFetchHook(stream, stream->fetchFrame); }

int NextFrameStreamOrder(VideoStream* stream) { return StepWithFetchHook(stream, stream->fetchFrameStreamOrder); }

namespace {

// A successful step always names a frame: a hook that answers 0 without one
// is reported as having nothing to hand out, never as a success with a NULL
// or stale frame.
int StepAndTake(VideoStream* stream, FetchFrameFn fetch, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  int result = StepWithFetchHook(stream, fetch);
  if (result == 0 && stream->outputFrame == nullptr) result = ErrNoFrame;
  if (result == 0) *frame = stream->outputFrame;
  return result;
}

}  // namespace

int GetNextVideoFrame(VideoStream* stream, VideoFrame** frame) {
  return StepAndTake(stream, stream->fetchFrame, frame);
}

int GetNextVideoFrameStreamOrder(VideoStream* stream, VideoFrame** frame) {
  return StepAndTake(stream, stream->fetchFrameStreamOrder, frame);
}

int GetNextVideoFrameEdit(VideoStream* stream, VideoFrame** frame) {
  return StepAndTake(stream, stream->fetchFrameEdit, frame);
}

int GetCurrentFrame(VideoStream* stream, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  // After a worker failed, the frame the loop was about to hand out may be
  // half decoded.
  if (stream->threadConflict) return ErrThreadConflict;
  VideoFrame* current = stream->outputFrame;
  // Only a frame that was handed out is current; the loop also keeps the
  // frame it means to hand out next in the same place.
  if (current == nullptr || current->state != 1) return stream->pictureCount > 0 ? ErrNoFrame : ErrNothingDecoded;
  *frame = current;
  return 0;
}

}  // namespace orv
