// The frame buffer ring, its states and its exports.
//
// Filling (states reset, first fill, backward refill) writes slots 0, 1, ...
// f on the forward side or 0, -1, ... -b on the backward side, one per
// frame; the buffer is full with the slot at the far end. Once full, a push
// rotates the ring by one, recycling the frame at the opposite end, and
// writes the new frame next to the held range. The fills are derived from
// the slots that really hold a written frame, so they never run ahead of
// what was written, however a fill is cut short.
#include "frame/frame_buffer.h"

#include <cstdint>
#include <cstring>

#include "engine/video_stream.h"
#include "frame/video_frame.h"
#include "interface/entry_points.h"
#include "interface/export_guard.h"
#include "platform/allocation.h"

namespace orv {

namespace {

int32_t RingSize(const FrameBuffer& fb) { return fb.builtForwardSize + fb.builtBackwardSize + 1; }

bool InRing(const FrameBuffer& fb, int32_t index) {
  return fb.slots != nullptr && index >= -fb.builtBackwardSize && index <= fb.builtForwardSize;
}

int32_t Position(const FrameBuffer& fb, int32_t index) { return index + fb.builtBackwardSize; }

bool Holds(const FrameBuffer& fb, int32_t index) { return InRing(fb, index) && fb.holds[Position(fb, index)] != 0; }

// forwardFill / backwardFill from what the slots hold.
void UpdateFills(FrameBuffer& fb) {
  fb.forwardFill = 0;
  fb.backwardFill = 0;
  if (fb.slots == nullptr) return;
  for (int32_t i = fb.builtForwardSize; i > 0; --i) {
    if (Holds(fb, i)) {
      fb.forwardFill = i;
      break;
    }
  }
  for (int32_t i = -fb.builtBackwardSize; i < 0; ++i) {
    if (Holds(fb, i)) {
      fb.backwardFill = i;
      break;
    }
  }
}

// Every frame back in its first slot, nothing held.
void RestoreRing(FrameBuffer& fb) {
  if (fb.slots == nullptr) return;
  const int32_t n = RingSize(fb);
  for (int32_t p = 0; p < n; ++p) fb.slots[p] = fb.frames[p];
  std::memset(fb.holds, 0, size_t(n));
}

// Slot i takes slot i + 1; the slot at -b comes round to f.
void RotateForward(FrameBuffer& fb) {
  const int32_t n = RingSize(fb);
  VideoFrame* first = fb.slots[0];
  const uint8_t firstHolds = fb.holds[0];
  std::memmove(fb.slots, fb.slots + 1, size_t(n - 1) * sizeof *fb.slots);
  std::memmove(fb.holds, fb.holds + 1, size_t(n - 1));
  fb.slots[n - 1] = first;
  fb.holds[n - 1] = firstHolds;
}

// Slot i takes slot i - 1; the slot at f comes round to -b.
void RotateBackward(FrameBuffer& fb) {
  const int32_t n = RingSize(fb);
  VideoFrame* last = fb.slots[n - 1];
  const uint8_t lastHolds = fb.holds[n - 1];
  std::memmove(fb.slots + 1, fb.slots, size_t(n - 1) * sizeof *fb.slots);
  std::memmove(fb.holds + 1, fb.holds, size_t(n - 1));
  fb.slots[0] = last;
  fb.holds[0] = lastHolds;
}

bool SameGeometry(const VideoFrame& a, const VideoFrame& b) {
  return a.chromaFormat == b.chromaFormat && a.luma.size == b.luma.size && a.chroma.size == b.chroma.size;
}

// A frame of another size, format or scale than the slot's (the stream
// changed its layout, or the host its reduce coefficient): the slot's frame
// is made anew in the new geometry, so the frames held around it stay.
int RemakeSlotFrame(VideoStream* stream, int32_t index, const VideoFrame* frame) {
  FrameBuffer& fb = stream->frameBuffer;
  VideoFrame*& slot = fb.slots[Position(fb, index)];
  VideoFrame* remade = nullptr;
  const int result = DuplicateVideoFrame(frame, &remade);
  if (result != 0) return result;
  const int32_t n = RingSize(fb);
  for (int32_t p = 0; p < n; ++p) {
    if (fb.frames[p] == slot) fb.frames[p] = remade;
  }
  if (stream->outputFrame == slot) stream->outputFrame = nullptr;
  FreeVideoFrame(slot);
  slot = remade;
  return 0;
}

// The ring's copy also says where its picture began (a host's copy keeps its
// own start position; the ring's frames stand for the decoded ones).
int WriteSlot(VideoStream* stream, int32_t index, const VideoFrame* frame) {
  FrameBuffer& fb = stream->frameBuffer;
  if (!SameGeometry(*fb.slots[Position(fb, index)], *frame)) {
    const int remade = RemakeSlotFrame(stream, index, frame);
    if (remade != 0) return remade;
  }
  VideoFrame* slot = fb.slots[Position(fb, index)];
  const int result = CopyVideoFrame(frame, slot);
  if (result != 0) return result;
  slot->startPosition = frame->startPosition;
  fb.holds[Position(fb, index)] = 1;
  return 0;
}

// Frees the ring's frames; a frame of the ring that the stream still hands
// out as its current frame is forgotten first, so nothing points into freed
// memory.
void FreeRing(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fb.frames != nullptr) {
    const int32_t n = RingSize(fb);
    for (int32_t p = 0; p < n; ++p) {
      if (stream->outputFrame != nullptr && stream->outputFrame == fb.frames[p]) stream->outputFrame = nullptr;
      FreeVideoFrame(fb.frames[p]);
    }
  }
  FreeMemory(fb.frames);
  FreeMemory(fb.slots);
  FreeMemory(fb.holds);
  fb.frames = nullptr;
  fb.slots = nullptr;
  fb.holds = nullptr;
  fb.builtForwardSize = 0;
  fb.builtBackwardSize = 0;
  fb.forwardFill = 0;
  fb.backwardFill = 0;
}

// VideoStream.outputFrame = slot 0; 0 when it holds a frame, else ErrNoFrame.
int HandOutSlotZero(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  stream->outputFrame = Holds(fb, 0) ? fb.slots[Position(fb, 0)] : nullptr;
  return stream->outputFrame != nullptr ? 0 : ErrNoFrame;
}

int DrainForward(VideoStream* stream) {
  RotateFrameBufferForward(stream);
  return HandOutSlotZero(stream);
}

int DrainBackward(VideoStream* stream) {
  RotateFrameBufferBackward(stream);
  return HandOutSlotZero(stream);
}

// A push that cannot be made: no ring (its frames could not be made) is a
// memory failure; anything else is the copy's refusal.
int PushFailure(int result) { return result == ErrNoFrameBuffer ? ErrNoMemory : result; }

}  // namespace

// --- The ring -----------------------------------------------------------------------

bool FrameBufferConfigured(const VideoStream* stream) {
  return stream->frameBuffer.forwardSize != 0 || stream->frameBuffer.backwardSize != 0;
}

bool FrameBufferBuilt(const VideoStream* stream) { return stream->frameBuffer.frames != nullptr; }

bool FrameBufferNeedsBuild(const VideoStream* stream) {
  const FrameBuffer& fb = stream->frameBuffer;
  if (!FrameBufferConfigured(stream)) return false;
  // New working frames for another size, format or scale leave the ring as
  // it is: a frame of the new geometry remakes the slot it goes to, and the
  // frames held before the change stay (a ring made anew would lose them
  // in the middle of a step).
  return fb.frames == nullptr || fb.builtForwardSize != fb.forwardSize || fb.builtBackwardSize != fb.backwardSize;
}

int AllocFrameBuffer(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  FreeRing(stream);
  if (!FrameBufferConfigured(stream)) return 0;
  // The sizes were checked by the setter: f + b + 1 fits an int32.
  const int64_t n = int64_t(fb.forwardSize) + fb.backwardSize + 1;
  if (fb.forwardSize < 0 || fb.backwardSize < 0 || n > INT32_MAX) return ErrInvalidArgument;
  fb.frames = static_cast<VideoFrame**>(AllocZeroed(size_t(n), sizeof(VideoFrame*)));
  fb.slots = static_cast<VideoFrame**>(AllocZeroed(size_t(n), sizeof(VideoFrame*)));
  fb.holds = static_cast<uint8_t*>(AllocZeroed(size_t(n), 1));
  fb.builtForwardSize = fb.forwardSize;
  fb.builtBackwardSize = fb.backwardSize;
  if (fb.frames == nullptr || fb.slots == nullptr || fb.holds == nullptr) {
    FreeRing(stream);
    return ErrNoMemory;
  }
  for (int64_t p = 0; p < n; ++p) {
    const int result = CreateStreamSizedFrame(stream, &fb.frames[p]);
    if (result != 0) {
      // No half-made ring: a NULL frame in a slot would be written to later.
      FreeRing(stream);
      fb.state = kFrameBufferReset;
      return result;
    }
  }
  RestoreRing(fb);
  fb.state = kFrameBufferReset;
  fb.decoderBehind = 0;
  UpdateFills(fb);
  return 0;
}

int FreeFrameBuffer(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  if (!FrameBufferConfigured(stream) && fb.frames == nullptr) return 0;
  FreeRing(stream);
  fb = FrameBuffer{};
  return 0;
}

int ResetFrameBuffer(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  fb.decoderBehind = 0;  // the seek has moved the decoder
  if (fb.resetOnSeek == 0) return 0;
  fb.state = kFrameBufferReset;
  RestoreRing(fb);
  UpdateFills(fb);
  return 0;
}

int PushFrameForward(VideoStream* stream, const VideoFrame* frame) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fb.slots == nullptr) return ErrNoFrameBuffer;
  const bool filling = fb.state == kFrameBufferReset || fb.state == kFrameBufferFirstFill;
  int result;
  if (filling) {
    const int32_t k = Holds(fb, 0) ? fb.forwardFill + 1 : 0;
    result = WriteSlot(stream, k, frame);
    if (result == 0 && k >= fb.builtForwardSize) fb.state = kFrameBufferFull;
  } else {
    // The held range moves down by one; the new frame goes next to its top,
    // into the frame recycled from the backward end.
    const int32_t k = fb.forwardFill;
    RotateFrameBufferForward(stream);
    result = WriteSlot(stream, k, frame);
  }
  UpdateFills(fb);
  return result;
}

int PushFrameBackward(VideoStream* stream, const VideoFrame* frame) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fb.slots == nullptr) return ErrNoFrameBuffer;
  const bool filling = fb.state == kFrameBufferReset || fb.state == kFrameBufferBackwardRefill;
  int result;
  if (filling) {
    const int32_t k = Holds(fb, 0) ? fb.backwardFill - 1 : 0;
    result = WriteSlot(stream, k, frame);
    if (result == 0 && k <= -fb.builtBackwardSize) fb.state = kFrameBufferFull;
  } else {
    const int32_t k = fb.backwardFill;
    RotateFrameBufferBackward(stream);
    result = WriteSlot(stream, k, frame);
  }
  UpdateFills(fb);
  return result;
}

void RotateFrameBufferForward(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fb.slots == nullptr) return;
  RotateForward(fb);
  fb.holds[Position(fb, fb.builtForwardSize)] = 0;  // the recycled frame holds nothing
  UpdateFills(fb);
}

void RotateFrameBufferBackward(VideoStream* stream) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fb.slots == nullptr) return;
  RotateBackward(fb);
  fb.holds[Position(fb, -fb.builtBackwardSize)] = 0;
  UpdateFills(fb);
}

VideoFrame* BufferedFrameAt(const VideoStream* stream, int32_t index) {
  const FrameBuffer& fb = stream->frameBuffer;
  return Holds(fb, index) ? fb.slots[Position(fb, index)] : nullptr;
}

// --- Stepping ---------------------------------------------------------------------------

namespace {

// The first fill: slots 0, 1, ... f from consecutive fetches, then slot 0 is
// handed out. `fetched` says the fetch hook has already handed out the
// first frame (a ring made anew by that fetch). A ring made anew by a later
// fetch starts its fill again with that fetch's frame; every fetch moves
// the decoder on, so the fill ends with the stream at the latest.
int FillForward(VideoStream* stream, int (*fetch)(VideoStream*, VideoFrame**), bool fetched) {
  FrameBuffer& fb = stream->frameBuffer;
  fb.state = kFrameBufferFirstFill;
  for (;;) {
    if (!fetched && (fetch(stream, nullptr) != 0 || stream->outputFrame == nullptr)) {
      fb.state = kFrameBufferDraining;
      return HandOutSlotZero(stream);
    }
    fetched = false;
    const int pushed = PushFrameForward(stream, stream->outputFrame);
    if (pushed != 0) {
      stream->outputFrame = nullptr;
      return PushFailure(pushed);
    }
    if (fb.state != kFrameBufferFirstFill && fb.state != kFrameBufferReset) return HandOutSlotZero(stream);
    fb.state = kFrameBufferFirstFill;
  }
}

}  // namespace

int StepFrameBufferForward(VideoStream* stream, int (*fetch)(VideoStream*, VideoFrame**)) {
  FrameBuffer& fb = stream->frameBuffer;
  if (fetch == nullptr) return ErrNotSupported;
  switch (fb.state) {
    case kFrameBufferReset:
    case kFrameBufferFirstFill:
      return FillForward(stream, fetch, false);
    case kFrameBufferBackwardRefill:
      return 0;
    case kFrameBufferFull: {
      // After backward steps the decoder stands at the oldest frame it was
      // sent back to; frames up to the newest one held are already in the
      // ring and are passed over, so the ring never holds a frame twice.
      // Only frames with rising numbers are passed over: a fetch that does
      // not move on ends the step like a failed one.
      const VideoFrame* newest = fb.decoderBehind ? BufferedFrameAt(stream, fb.forwardFill) : nullptr;
      const int32_t newestNumber = newest != nullptr ? newest->displayNumber : INT32_MIN;
      fb.decoderBehind = 0;
      int32_t passed = INT32_MIN;
      bool fetched;
      for (;;) {
        fetched = fetch(stream, nullptr) == 0 && stream->outputFrame != nullptr;
        if (!fetched || stream->outputFrame->displayNumber > newestNumber) break;
        if (stream->outputFrame->displayNumber <= passed) {
          fetched = false;
          break;
        }
        passed = stream->outputFrame->displayNumber;
      }
      if (!fetched) {
        fb.state = kFrameBufferDraining;
        return DrainForward(stream);
      }
      // A ring made anew by the fetch (new sizes) is filled from this frame.
      if (fb.state == kFrameBufferReset) return FillForward(stream, fetch, true);
      const int pushed = PushFrameForward(stream, stream->outputFrame);
      if (pushed != 0) {
        stream->outputFrame = nullptr;
        return PushFailure(pushed);
      }
      return HandOutSlotZero(stream);
    }
    case kFrameBufferDraining:
      return DrainForward(stream);
    default:
      return 0;
  }
}

int StepFrameBufferBackward(VideoStream* stream, int (*seekToFrame)(VideoStream*, int32_t frameNumber)) {
  FrameBuffer& fb = stream->frameBuffer;
  if (seekToFrame == nullptr) return ErrNotSupported;
  // The frame before the lowest one held; before the current frame when the
  // buffer holds nothing yet.
  auto lowestNumber = [&]() -> int32_t {
    const VideoFrame* lowest = BufferedFrameAt(stream, fb.backwardFill);
    if (lowest == nullptr) lowest = stream->outputFrame;
    return lowest != nullptr ? lowest->displayNumber : 0;
  };
  // One seek to the frame before the lowest held; it must hand out a frame
  // below that one, so every seek of a step makes progress (targets fall
  // strictly) and the refill ends after at most b + 1 of them.
  auto seek = [&]() -> bool {
    const int32_t lowest = lowestNumber();
    const int32_t target = lowest - 1;
    return target >= 1 && seekToFrame(stream, target) == 0 && stream->outputFrame != nullptr &&
           stream->outputFrame->displayNumber < lowest;
  };
  if (fb.state == kFrameBufferReset) fb.state = kFrameBufferBackwardRefill;
  switch (fb.state) {
    case kFrameBufferBackwardRefill:
      for (int32_t seeks = 0; seeks <= fb.builtBackwardSize + 1; ++seeks) {
        if (!seek()) {
          fb.state = kFrameBufferDraining;
          return HandOutSlotZero(stream);
        }
        fb.decoderBehind = 1;
        const int pushed = PushFrameBackward(stream, stream->outputFrame);
        if (pushed != 0) {
          stream->outputFrame = nullptr;
          return PushFailure(pushed);
        }
        if (fb.state != kFrameBufferBackwardRefill && fb.state != kFrameBufferReset) return HandOutSlotZero(stream);
        if (fb.state == kFrameBufferReset) fb.state = kFrameBufferBackwardRefill;
      }
      // A ring made anew by every seek never fills: what it holds is handed out.
      fb.state = kFrameBufferFull;
      return HandOutSlotZero(stream);
    case kFrameBufferFull: {
      if (!seek()) {
        fb.state = kFrameBufferDraining;
        return DrainBackward(stream);
      }
      fb.decoderBehind = 1;
      const int pushed = PushFrameBackward(stream, stream->outputFrame);
      if (pushed != 0) {
        stream->outputFrame = nullptr;
        return PushFailure(pushed);
      }
      return HandOutSlotZero(stream);
    }
    case kFrameBufferDraining:
      return DrainBackward(stream);
    default:
      return 0;
  }
}

// --- Exports -------------------------------------------------------------------------------

int SetFrameBufferSize(VideoStream* stream, int forwardSize, int backwardSize) {
  // The ring has f + b + 1 frames: sizes whose ring would not fit an int32
  // are refused like negative ones.
  if (forwardSize < 0 || backwardSize < 0 || int64_t(forwardSize) + backwardSize + 1 > INT32_MAX) {
    return ErrInvalidArgument;
  }
  // The host's reset-on-seek choice (a stream flag) survives new sizes.
  const int32_t resetOnSeek = stream->frameBuffer.resetOnSeek;
  FreeFrameBuffer(stream);
  FrameBuffer& fb = stream->frameBuffer;
  fb.resetOnSeek = resetOnSeek;
  fb.forwardSize = forwardSize;
  fb.backwardSize = backwardSize;
  fb.forwardFill = 0;
  fb.backwardFill = 0;
  fb.state = kFrameBufferReset;
  if (!IsMpegStreamKind(stream)) return ErrWrongStreamType;
  return ConfigureStream(stream);
}

int GetFrameBufferSize(VideoStream* stream, int* forwardSize, int* backwardSize) {
  if (forwardSize == nullptr || backwardSize == nullptr) return ErrInvalidArgument;
  if (!FrameBufferConfigured(stream)) return ErrNoFrameBuffer;
  *forwardSize = stream->frameBuffer.forwardSize;
  *backwardSize = stream->frameBuffer.backwardSize;
  return 0;
}

int GetFrameBufferUtilization(VideoStream* stream, int* forwardFill, int* backwardFill) {
  if (forwardFill == nullptr || backwardFill == nullptr) return ErrInvalidArgument;
  if (!FrameBufferConfigured(stream)) return ErrNoFrameBuffer;
  *forwardFill = stream->frameBuffer.forwardFill;
  *backwardFill = stream->frameBuffer.backwardFill;
  return 0;
}

int GetBufferedFrame(VideoStream* stream, VideoFrame** frame, int index) {
  if (frame == nullptr) return ErrInvalidArgument;
  const FrameBuffer& fb = stream->frameBuffer;
  if (index > fb.forwardFill || index < fb.backwardFill) {
    *frame = nullptr;
    return ErrFrameOutOfRange;
  }
  if (!FrameBufferConfigured(stream) || fb.slots == nullptr) {
    *frame = nullptr;
    return ErrNoFrameBuffer;
  }
  // Inside the fills but holding nothing (an empty buffer, or slot 0 after
  // draining past the last frame): out of range like any index not held.
  VideoFrame* held = BufferedFrameAt(stream, index);
  *frame = held;
  return held != nullptr ? 0 : ErrFrameOutOfRange;
}

}  // namespace orv
