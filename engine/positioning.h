// Positioning by rate (0..1 of the stream), time (seconds) or the source's
// absolute position, and the position getters.
//
// With a complete index table, rates and times become display frame
// numbers (truncated toward zero) and the stream jumps there exactly. An
// absolute position, or any position without a complete index, goes to the
// source: the stream then resynchronises on the first I picture after the
// seek point. That picture is decoded without being handed out, then I and
// P pictures are decoded until it can be handed out (B pictures after a
// seek point may lack their references, so none is decoded there); the
// frames from there on carry numbers counted from the frame estimate
// trunc(frames x relative position of the seek point).
//
// Rates and seconds come from the host: a rate outside 0..1, a negative
// time, anything that is not a finite number, and a time whose frame
// number would not fit a 32-bit count is refused with ErrOutOfRange before
// anything moves.
#pragma once

#include <cstdint>

#include "engine/video_stream.h"

namespace orv {

enum class SeekKind : int { kRate = 1, kTime = 2, kAbsolute = 3 };

// What a positioning steps with: the plain display-order stepping or the
// Edit stepping.
struct PositioningRoad {
  // The first sequence header, before anything moves (0 or its error).
  int (*firstHeaders)(VideoStream*);
  // The stepping function of the resynchronisation.
  int (*next)(VideoStream*, VideoFrame**);
  // A rate of exactly 0.0 takes one step instead of resynchronising: every
  // picture at the very start of the stream has its references.
  bool stepAtStreamStart;
  // Run after the resynchronisation, when given.
  void (*afterResync)(VideoStream*);
};

// The plain road: DecodeFirstHeaders, GetNextFrame, and the adjustable-speed
// clock restarted from the pictures counted after the resynchronisation.
extern const PositioningRoad kPlainPositioning;

// The seek itself, after the argument checks of the exports; `value` points
// to a double (rate, seconds) or a StreamPosition. With a complete index a
// rate or a time is the plain jump (JumpToFrame) on every road; otherwise the
// source is positioned and the stream resynchronises with `road`.
// ErrSeekRead for an unknown kind.
int SeekToPosition(VideoStream* stream, const void* value, int kind, const PositioningRoad& road);

// orvSetRateVideoPosition and its Edit form: ErrOutOfRange for a rate outside
// 0..1 (or NaN), else SeekToPosition by rate marked busy.
int PositionByRate(VideoStream* stream, double rate, const PositioningRoad& road);

// Hands a seek of `kind` (a SeekKind) to the source; ErrSeekRead for any
// other kind.
int SeekSource(VideoStream* stream, const void* value, int kind);

// The decode counter an unindexed seek starts from: the share of `frames` the
// source's relative position names, truncated, with untrusted answers (NaN,
// negative, above 1) made safe and the result kept far below the 32-bit limit
// so the loops can count on from it.
int32_t CountAfterSeek(double frames, double relativePosition);

// Restores frameTypesToProcess however the code that changed it leaves.
struct FrameTypesRestore {
  VideoStream* stream;
  int32_t types;
  ~FrameTypesRestore() { stream->frameTypesToProcess = types; }
};

// Display frame number for a rate or a time over a complete index table,
// trunc(frames x rate + 1) and trunc(frame rate x seconds + 1). False when
// the value cannot name a frame of a 32-bit count (the jump then answers
// ErrFrameOutOfRange).
bool FrameNumberForRate(const VideoStream* stream, double rate, int32_t* frameNumber);
bool FrameNumberForTime(const VideoStream* stream, double seconds, int32_t* frameNumber);

}  // namespace orv
