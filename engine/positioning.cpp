// Positioning by rate, time or absolute source position.
#include "engine/positioning.h"

#include <cmath>

#include "engine/chunk_buffer.h"
#include "engine/decode_loop.h"
#include "engine/index_table.h"
#include "engine/navigation.h"
#include "engine/source_adapter.h"
#include "frame/frame_buffer.h"
#include "interface/entry_points.h"

namespace orv {
namespace {

// 2^31: the first value a 32-bit count cannot hold.
constexpr double kCountLimit = 2147483648.0;

// The decode counter an estimate may start from: the loops count on from
// it, so it stays far below the 32-bit limit.
constexpr int32_t kMaxCountOnSeek = 1 << 30;

// trunc(x) when it is a count 0..2^31-1; false for anything else, NaN included.
bool TruncateToCount(double x, int32_t* out) {
  if (!(x >= 0.0 && x < kCountLimit)) return false;
  *out = int32_t(x);
  return true;
}

bool RateIsValid(double rate) { return rate >= 0.0 && rate <= 1.0; }  // false for NaN

// Seconds the stream can position to: finite, not negative, and within
// reach of a 32-bit frame number at the current frame rate.
bool SecondsAreValid(const VideoStream* stream, double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) return false;
  const double frameRate = double(stream->index.frameRate);
  return !(frameRate * seconds + 1.0 >= kCountLimit);
}

// The part of a seek without an index: the first sequence header through
// `firstHeaders`, the working pictures and frame buffer dropped, a partial
// prescan table discarded, the source moved and read, and the pictures to
// come numbered from the source's relative position. Returns 0 with
// *relativeResult holding the source's answer to the position query, or an
// error.
int PositionSourceUnindexed(VideoStream* stream, const void* value, int kind, int (*firstHeaders)(VideoStream*),
                            int* relativeResult) {
  const int begun = BeginRepositioning(stream, firstHeaders, true);
  if (begun != 0) return begun;
  // A table that prescan is still building would go on recording from the
  // estimated numbers below, with entries out of order and display places
  // naming the wrong pictures: it is dropped.
  IndexTable& table = stream->index;
  if (table.indexed != 1 && table.prescan == 1) DiscardPartialIndexTable(&table);

  const int seek = SeekSource(stream, value, kind);
  if (seek != 0) return seek;
  if (RefillBitReaderNoJump(stream->reader) == -1) return ErrSeekRead;
  double rel = 0.0;
  *relativeResult = CallSourceGetRelativePosition(stream->source, stream->decoderId, 0, &rel);

  // The frames decoded from here on are numbered from this estimate. The
  // source's answer is not trusted to be a share of the stream.
  const double frames = table.frameCount != 0 ? double(table.frameCount) : double(EstimateFrameCount(stream));
  const int32_t before = CountAfterSeek(frames, rel);
  stream->pictureCount = before;
  stream->currentTime = double(before) * stream->framePeriod;
  return 0;
}

// Decodes from the seek point with the stepping function `next` until the
// first I picture after it can be handed out: one step decodes it without
// handing it out, the next (taken past the end of the data) hands it out.
// `fallback` is the result when the frame types allow no I picture.
int ResynchroniseAfterSeek(VideoStream* stream, int fallback, int (*next)(VideoStream*, VideoFrame**)) {
  const FrameTypesRestore restore{stream, stream->frameTypesToProcess};
  const int32_t types = restore.types;
  // When the source's data ends first (the I picture is the last reference
  // of a stream without a sequence end code), the frame comes out of the
  // flush, as a jump's target does.
  if (types == 1) return StepPastDataEnd(next, stream, nullptr);
  if (types != 2 && types != 3) return fallback;
  // The first I picture, decoded but not handed out: in display order it
  // leaves once the next reference picture is decoded.
  stream->seekResync = 1;
  stream->frameTypesToProcess = 1;
  next(stream, nullptr);
  stream->seekResync = 0;
  stream->frameTypesToProcess = 2;
  return StepPastDataEnd(next, stream, nullptr);
}

// The resynchronisation runs the display-order loop, which dates its frames
// by number and keeps no clock; the adjustable-speed loop goes on with its
// per-picture clock from the pictures counted so far.
void RestartSpeedClock(VideoStream* stream) {
  if (stream->workMode == 1) stream->currentTime = double(stream->pictureCount) * stream->framePeriod;
}

// One plain positioning call, marked busy.
int SeekMarkedBusy(VideoStream* stream, const void* value, int kind) {
  return RunMarkedBusy(stream, [&] { return SeekToPosition(stream, value, kind, kPlainPositioning); });
}

}  // namespace

int32_t CountAfterSeek(double frames, double relativePosition) {
  const double share = relativePosition > 1.0 ? 1.0 : relativePosition;  // NaN and negative answers fail below
  int32_t before = 0;
  if (!TruncateToCount(frames * share, &before)) before = 0;
  return before > kMaxCountOnSeek ? kMaxCountOnSeek : before;
}

bool FrameNumberForRate(const VideoStream* stream, double rate, int32_t* frameNumber) {
  return TruncateToCount(double(stream->index.frameCount) * rate + 1.0, frameNumber);
}

bool FrameNumberForTime(const VideoStream* stream, double seconds, int32_t* frameNumber) {
  return TruncateToCount(double(stream->index.frameRate) * seconds + 1.0, frameNumber);
}

const PositioningRoad kPlainPositioning{DecodeFirstHeaders, GetNextFrame, false, RestartSpeedClock};

int SeekToPosition(VideoStream* stream, const void* value, int kind, const PositioningRoad& road) {
  if (value == nullptr) return ErrInvalidArgument;
  if (kind < 1 || kind > 3) return ErrSeekRead;
  if (StreamIsIndexed(stream) && SeekKind(kind) != SeekKind::kAbsolute) {
    const double v = *static_cast<const double*>(value);
    int32_t frameNumber = 0;
    const bool named = SeekKind(kind) == SeekKind::kRate ? FrameNumberForRate(stream, v, &frameNumber)
                                                         : FrameNumberForTime(stream, v, &frameNumber);
    if (!named) return ErrFrameOutOfRange;
    return JumpToFrame(stream, frameNumber);
  }
  int relResult = 0;
  const int positioned = PositionSourceUnindexed(stream, value, kind, road.firstHeaders, &relResult);
  if (positioned != 0) return positioned;
  if (road.stepAtStreamStart && SeekKind(kind) == SeekKind::kRate && *static_cast<const double*>(value) == 0.0) {
    return StepPastDataEnd(road.next, stream, nullptr);
  }
  const int result = ResynchroniseAfterSeek(stream, relResult, road.next);
  if (road.afterResync != nullptr) road.afterResync(stream);
  return result;
}

int PositionByRate(VideoStream* stream, double rate, const PositioningRoad& road) {
  if (!RateIsValid(rate)) return ErrOutOfRange;
  return RunMarkedBusy(stream, [&] { return SeekToPosition(stream, &rate, int(SeekKind::kRate), road); });
}

int SeekSource(VideoStream* stream, const void* value, int kind) {
  switch (SeekKind(kind)) {
    case SeekKind::kRate: return SeekSourceRate(stream, static_cast<const double*>(value));
    case SeekKind::kTime: return SeekSourceTime(stream, static_cast<const double*>(value));
    case SeekKind::kAbsolute: return SeekSourceAbsolute(stream, static_cast<const StreamPosition*>(value));
  }
  return ErrSeekRead;
}

// --- Exports --------------------------------------------------------------------------

int SetAbsPosition(VideoStream* stream, StreamPosition position) {
  return SeekMarkedBusy(stream, &position, int(SeekKind::kAbsolute));
}

int SetRatePosition(VideoStream* stream, double rate) { return PositionByRate(stream, rate, kPlainPositioning); }

int SetTimePosition(VideoStream* stream, double seconds) {
  if (!SecondsAreValid(stream, seconds)) return ErrOutOfRange;
  // The source positions by time from the video bit rate.
  const uint32_t bitRate = stream->bitRate;
  CallSourceSetProperty(stream->source, stream->decoderId, PropVideoBitRate, &bitRate);
  return SeekMarkedBusy(stream, &seconds, int(SeekKind::kTime));
}

int GetRatePosition(VideoStream* stream, double* rate) {
  if (rate == nullptr) return ErrInvalidArgument;
  return GetCurrentRelativePosition(stream, rate);
}

int GetTimePosition(VideoStream* stream, double* seconds) {
  if (seconds == nullptr) return ErrInvalidArgument;
  // The display-order loop keeps no clock between pictures when the source
  // gives no times: the stream then stands at the frame handed out last.
  *seconds = stream->currentTime == -1.0 && stream->lastOutputNumber > 0 ? stream->lastOutputTime : stream->currentTime;
  return 0;
}

}  // namespace orv
