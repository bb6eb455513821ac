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

// The seek itself, after the argument checks of the exports; `value` points
// to a double (rate, seconds) or a StreamPosition. ErrSeekRead for an
// unknown kind.
int SeekToPosition(VideoStream* stream, const void* value, int kind);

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

// The start of every repositioning: the first sequence header through
// `firstHeaders`, then the working pictures, frame buffer and output slots
// dropped. Returns 0 or the error of the header step.
int BeginRepositioning(VideoStream* stream, int (*firstHeaders)(VideoStream*));

// The part of a seek without an index that plain and Edit positioning share:
// the first sequence header through `firstHeaders`, the working pictures and
// frame buffer dropped, a partial prescan table discarded, the source moved
// and read, and the pictures to come numbered from the source's relative
// position. Returns 0 with *relativeResult holding the source's answer to
// the position query, or an error.
int PositionSourceUnindexed(VideoStream* stream, const void* value, int kind, int (*firstHeaders)(VideoStream*),
                            int* relativeResult);

// Decodes from the seek point with the stepping function `next` until the
// first I picture after it can be handed out: one step decodes it without
// handing it out, the next (taken past the end of the data) hands it out.
// `fallback` is the result when the frame types allow no I picture.
int ResynchroniseAfterSeek(VideoStream* stream, int fallback, int (*next)(VideoStream*, VideoFrame**));

// Display frame number for a rate or a time over a complete index table,
// trunc(frames x rate + 1) and trunc(frame rate x seconds + 1). False when
// the value cannot name a frame of a 32-bit count (the jump then answers
// ErrFrameOutOfRange).
bool FrameNumberForRate(const VideoStream* stream, double rate, int32_t* frameNumber);
bool FrameNumberForTime(const VideoStream* stream, double seconds, int32_t* frameNumber);

}  // namespace orv
