// The frame buffer: copies of decoded frames around the one the host sees.
//
// The host sets a forward size f and a backward size b; the buffer is a ring
// of f + b + 1 frames addressed -b..f, whose slot 0 is the current frame.
// Stepping forward copies each newly decoded frame in on the forward side
// and hands out slot 0, which trails the newest decoded frame by f frames;
// stepping back copies frames decoded for the backward step in on the
// backward side.
//
// Every slot knows whether it holds a frame that was written since the last
// reset. forwardFill and backwardFill are the highest and lowest index
// holding one (0 when nothing is held), so neither ever names a slot that
// was not written, and a slot that holds nothing is never handed out.
#pragma once

#include <cstdint>

#include "orvvid.h"

namespace orv {

struct FrameBuffer {
  int32_t resetOnSeek;        // 1: the seeks empty the buffer (stream flags bit 1)
  int32_t state;              // kFrameBuffer* below
  int32_t forwardSize;        // f
  int32_t forwardFill;        // highest index holding a frame, 0..f
  int32_t builtForwardSize;
  int32_t backwardSize;       // b
  int32_t backwardFill;       // lowest index holding a frame, -b..0
  int32_t builtBackwardSize;
  VideoFrame** slots;         // the ring, f + b + 1 pointers, index i at slots[i + builtBackwardSize]
  VideoFrame** frames;        // every frame of the ring in the order made; owned
  uint8_t* holds;             // per ring position (as slots): 1 while the slot holds a written frame
  // 1 after a backward step: the decoder stands at the oldest frame it was
  // sent back to, behind the newest frame held; a seek clears it.
  int32_t decoderBehind;
};

inline constexpr int32_t kFrameBufferNone = 0;
inline constexpr int32_t kFrameBufferReset = 1;
inline constexpr int32_t kFrameBufferFirstFill = 2;
inline constexpr int32_t kFrameBufferBackwardRefill = 3;
inline constexpr int32_t kFrameBufferFull = 4;
inline constexpr int32_t kFrameBufferDraining = 5;

// --- The ring ------------------------------------------------------------------

// f or b non-zero.
bool FrameBufferConfigured(const VideoStream* stream);
// The ring exists for the configured sizes.
bool FrameBufferBuilt(const VideoStream* stream);

// (Re)builds the ring for the configured sizes with stream-sized frames at
// the current reduce coefficient; state reset, nothing held. Call when a
// picture is prepared and the ring is missing or its built sizes differ
// from the configured ones (FrameBufferNeedsBuild). New working frames of
// another geometry do not rebuild it: a frame pushed into a slot of another
// geometry remakes that slot's frame, so the frames held stay. 0, or
// the failing frame creation's code: then nothing of the ring is left (the
// sizes stay configured, so the next picture tries again) and the stepping
// calls answer that the buffer cannot take frames.
int AllocFrameBuffer(VideoStream* stream);
bool FrameBufferNeedsBuild(const VideoStream* stream);

// Frees the ring and clears the whole block, flag and sizes included.
int FreeFrameBuffer(VideoStream* stream);

// For the seeks: when resetOnSeek is set, the buffer is empty again (state
// reset, every frame back in its first slot, nothing held).
int ResetFrameBuffer(VideoStream* stream);

// Copy a frame in (orvCopyVideoFrame) on the forward or backward side; the
// state and fills move as described in frame_buffer.cpp. 0, or ErrNoMemory
// when a slot of another geometry cannot be remade, or ErrNoFrameBuffer
// without a ring.
int PushFrameForward(VideoStream* stream, const VideoFrame* frame);
int PushFrameBackward(VideoStream* stream, const VideoFrame* frame);

// The draining steps: rotate once without a new frame; the slot coming in
// at the far end holds nothing.
void RotateFrameBufferForward(VideoStream* stream);
void RotateFrameBufferBackward(VideoStream* stream);

// The frame held at `index`, or NULL when that slot holds none (or lies
// outside the ring).
VideoFrame* BufferedFrameAt(const VideoStream* stream, int32_t index);

// --- Stepping (the navigation's forward and backward steps with a buffer) ----------
//
// Call-site contract: the stepping calls (orvNextVideoFrame and its
// siblings, with the stream already marked busy) call StepFrameBufferForward
// instead of their fetch hook whenever FrameBufferConfigured(stream). It
// runs the hook as often as the buffer's state asks (filling: until f + 1
// frames are in; full: once; draining: not at all), copies every frame the
// hook hands out into the ring and leaves VideoStream.outputFrame = slot 0.
// Result 0 with slot 0 holding a frame, ErrNoFrame when slot 0 holds none.
// A failed fetch switches the buffer to draining and its own code is not
// passed on: each later step rotates without decoding until slot 0 is
// empty. The ring is built by the hook at its picture (AllocFrameBuffer via
// the frame store); when it could not be built the step answers ErrNoMemory.
int StepFrameBufferForward(VideoStream* stream, int (*fetch)(VideoStream*, VideoFrame**));

// The backward step (orvPrevVideoFrame with a buffer). `seekToFrame` jumps
// to a display frame number and hands it out in VideoStream.outputFrame
// without touching the buffer (the navigation's indexed seek). The target
// is the frame before the lowest one held (before VideoStream.outputFrame
// when nothing is held). Every seek must hand out a frame below the lowest
// one held, else the step ends as after a failed seek, so a step makes at
// most b + 2 seeks. Same results as the forward step; in state first fill
// the step does nothing and answers 0.
int StepFrameBufferBackward(VideoStream* stream, int (*seekToFrame)(VideoStream*, int32_t frameNumber));

// --- Exports ----------------------------------------------------------------------------
// SetFrameBufferSize, GetFrameBufferSize, GetFrameBufferUtilization and
// GetBufferedFrame (interface/entry_points.h) are defined in frame_buffer.cpp.

}  // namespace orv
