// Jumps through the index table, the backward step, counting frames and
// the last frame number.
#include "engine/navigation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/decode_loop.h"
#include "engine/frame_store.h"
#include "engine/headers/headers.h"
#include "engine/index_table.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "frame/frame_buffer.h"
#include "interface/entry_points.h"
#include "platform/recovery.h"

namespace orv {

void MarkStreamBusy(VideoStream* stream) {
  if (stream->state != StreamStateEnded && stream->state != StreamStateDataEnded) {
    stream->state = StreamStateDecoding;
  }
}

void MarkStreamIdle(VideoStream* stream) {
  if (stream->state == StreamStateDecoding || stream->state == StreamStateCreated) stream->state = StreamStateIdle;
}

void ClearWorkingPictures(VideoStream* stream) {
  for (VideoFrame* frame : stream->frames) {
    if (frame == nullptr) continue;
    frame->displayNumber = 0;
    frame->decodeNumber = 0;
  }
  ClearReferences(stream);
  // Nothing of the position left behind carries over: no resynchronisation
  // under way, no end of data already met, no repeated field to count, no
  // frame to date the next ones from (display places begin at place 1 at
  // 0.0 unless the restart says otherwise; the count of half periods shown
  // goes on, only its differences matter) and no temporal-reference anchor
  // (the restart does not read the GOP header that would clear it).
  stream->seekResync = 0;
  stream->dataEndedOnce = 0;
  stream->pendingRepeatHalves = 0;
  stream->lastOutputTime = 0.0;
  stream->lastOutputNumber = 0;
  const int64_t shown = stream->displayClock.shownHalves;
  stream->displayClock = VideoStream::DisplayClock{};
  stream->displayClock.shownHalves = shown;
  stream->anchorTime = 0.0;
  stream->anchorTemporalReference = UINT32_MAX;
}

int BeginRepositioning(VideoStream* stream, int (*firstHeaders)(VideoStream*), bool dropBuffered) {
  const int first = firstHeaders != nullptr ? firstHeaders(stream) : 0;
  if (first != 0) return first;
  ClearWorkingPictures(stream);
  stream->state = StreamStateDecoding;
  if (dropBuffered) {
    ResetFrameBuffer(stream);
    ResetSlotPool(&stream->slotPool);
  }
  return 0;
}

int RestartAtStreamStart(VideoStream* stream) {
  const double start = 0.0;
  const int result = SeekSourceRate(stream, &start);
  if (result != 0) return result;
  stream->pictureCount = 0;
  stream->intraPictureCount = 0;
  stream->predictedPictureCount = 0;
  stream->currentTime = 0.0;
  stream->chunkTimeTaken = 0;
  stream->pendingTimeValid = 0;
  stream->state = StreamStateDecoding;
  return 0;
}

namespace {

// Seeks to `position` and reads the chunk that starts there. False when the
// source refuses the seek or has no data there.
bool ReadChunkAt(VideoStream* stream, const StreamPosition& position) {
  if (SeekSourceAbsolute(stream, &position) != 0) return false;
  return RefillBitReader(stream->reader) > 0;
}

// --- Quantiser matrices in force at an entry ---------------------------------------
//
// Matrices loaded by a quantiser-matrix extension stay in force until the
// next sequence header, and an extension may load only some of them. Entry
// i records the first extension met since entry i - 1 was counted (its run:
// every extension from there through entry i's picture header), or carries entry i - 1's
// when it met none. A restart applies, in stream order, the runs of the
// entries back to the latest one that, together with the later runs, loads
// both luma matrices (the chroma ones follow every extension), or back to
// the sequence header in force.

constexpr uint32_t kIntraLoaded = 1;
constexpr uint32_t kNonIntraLoaded = 2;
constexpr uint32_t kLumaMatricesLoaded = kIntraLoaded | kNonIntraLoaded;
constexpr int kMaxRestoredExtensions = 64;

bool SamePosition(const StreamPosition& a, const StreamPosition& b) {
  return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2];
}

// Entry i's run is its own (not carried from entry i - 1) under the
// sequence header `sequence`.
bool HasOwnQuantRun(const IndexTable& table, int32_t i, const StreamPosition& sequence) {
  if (PositionIsZero(table.quantMatrixPos[i]) || !SamePosition(table.seqHeaderPos[i], sequence)) return false;
  return i == 0 || !SamePosition(table.quantMatrixPos[i], table.quantMatrixPos[i - 1]);
}

// Which luma matrices the extension loads; the reader stands after its
// identifier and goes on to the end of the unit's matrices that matter.
uint32_t ReadQuantMatrixLoads(BitReader* reader) {
  uint32_t loads = 0;
  if (GetBit(reader)) {
    loads |= kIntraLoaded;
    for (int i = 0; i < 16; ++i) SkipBits(reader, 32);
  }
  if (GetBit(reader)) loads |= kNonIntraLoaded;
  return loads;
}

struct QuantRunWalk {
  StreamPosition found[kMaxRestoredExtensions];
  int count = 0;
  bool overflow = false;
};

// Walks entry i's run from its first extension through the header of the
// entry's picture:
// collects each quantiser-matrix extension (into `walk`, when given) or
// parses it (when `walk` is null), and answers the luma matrices the run
// loads; false when the source cannot deliver the run.
bool WalkQuantRun(VideoStream* stream, int32_t i, QuantRunWalk* walk, uint32_t* loads) {
  const IndexTable& table = stream->index;
  BitReader* reader = stream->reader;
  if (!ReadChunkAt(stream, table.quantMatrixPos[i])) return false;
  const uint64_t end = PositionSum(table.picturePos[i]);
  *loads = 0;
  // The run ends with the header of the entry's picture (the builders count
  // an I picture at its first slice); the walk is also bounded by a
  // sequence header (which would have ended the run) and by the end of the
  // data.
  // A run that begins inside the entry's picture header is that header's.
  bool inEntryPicture = PositionSum(table.quantMatrixPos[i]) >= end;
  for (;;) {
    const int code = NextStartCode(reader);
    if (code < 0 || code == kSequenceEndCode || code == kSequenceHeaderCode) break;
    if (inEntryPicture && (code == kPictureStartCode || code == kGroupStartCode || IsSliceStartCode(code))) break;
    if (code == kPictureStartCode) {
      inEntryPicture = PositionSum(StartCodePosition(stream)) >= end;
      continue;
    }
    if (code != kExtensionStartCode || PeekBits(reader, 4) != uint32_t(kQuantMatrixExtensionId)) continue;
    if (walk != nullptr) {
      if (walk->count < kMaxRestoredExtensions) {
        walk->found[walk->count++] = StartCodePosition(stream);
      } else {
        walk->overflow = true;
      }
      SkipBits(reader, 4);
      *loads |= ReadQuantMatrixLoads(reader);
    } else {
      SkipBits(reader, 4);
      ParseQuantMatrixExtension(stream);
    }
  }
  return true;
}

// Applies the extension that begins at `position`.
bool ApplyQuantMatrixAt(VideoStream* stream, const StreamPosition& position) {
  BitReader* reader = stream->reader;
  if (!ReadChunkAt(stream, position)) return false;
  if (NextStartCode(reader) != kExtensionStartCode || PeekBits(reader, 4) != uint32_t(kQuantMatrixExtensionId)) {
    return true;  // not an extension (a stale index): nothing to restore from it
  }
  SkipBits(reader, 4);
  ParseQuantMatrixExtension(stream);
  return true;
}

// After the entry's sequence header was parsed: the matrices in force at
// the entry's picture.
bool RestoreQuantMatrices(VideoStream* stream, int32_t entry, const IndexRestartPoint& point) {
  const IndexTable& table = stream->index;
  const StreamPosition sequence = point.sequenceHeader;
  QuantRunWalk walk;
  int32_t first = entry;
  uint32_t covered = 0;
  for (int32_t i = entry; i >= 0 && covered != kLumaMatricesLoaded; --i) {
    if (PositionIsZero(table.quantMatrixPos[i]) || !SamePosition(table.seqHeaderPos[i], sequence)) break;
    if (!HasOwnQuantRun(table, i, sequence)) continue;
    uint32_t loads = 0;
    if (!WalkQuantRun(stream, i, &walk, &loads)) return false;
    covered |= loads;
    first = i;
  }
  if (walk.overflow) {
    // More extensions than are kept: the runs are walked again, applying.
    for (int32_t i = first; i <= entry; ++i) {
      uint32_t loads = 0;
      if (HasOwnQuantRun(table, i, sequence) && !WalkQuantRun(stream, i, nullptr, &loads)) return false;
    }
    return true;
  }
  // Runs were walked from the latest back: apply in stream order.
  std::sort(walk.found, walk.found + walk.count,
            [](const StreamPosition& a, const StreamPosition& b) { return PositionSum(a) < PositionSum(b); });
  for (int k = 0; k < walk.count; ++k) {
    if (!ApplyQuantMatrixAt(stream, walk.found[k])) return false;
  }
  return true;
}

// The headers in force at an entry, then the chunk of its picture. The
// recorded positions come from a scan or from an index file, so what is
// found there is checked: a unit that is not a sequence header is never
// parsed as one.
bool RestoreEntryHeaders(VideoStream* stream, int32_t entry, const IndexRestartPoint& point) {
  BitReader* reader = stream->reader;
  if (!ReadChunkAt(stream, point.sequenceHeader)) return false;
  if (NextStartCode(reader) != kSequenceHeaderCode) return false;
  ParseSequenceHeader(stream);
  stream->sequenceScalableExtension.scalableExtensionPresent = 0;

  int code = 0;
  do {
    code = NextStartCode(reader);
  } while (code == kUserDataStartCode);
  if (code == kExtensionStartCode && PeekBits(reader, 4) == uint32_t(kSequenceExtensionId)) {
    SkipBits(reader, 4);
    ParseSequenceExtension(stream);
  }

  if (!PositionIsZero(point.quantMatrix) && !RestoreQuantMatrices(stream, entry, point)) return false;
  // The chunk now begins at the entry's picture start code.
  return ReadChunkAt(stream, point.picture);
}

// Restart for `frameNumber` (at the entry displayed at or before it, or at
// the stream start when every entry comes later), then decode to it.
int RestartAndDecode(VideoStream* stream, int32_t frameNumber) {
  const int32_t entry = FindIndexEntry(&stream->index, frameNumber);
  if (entry >= 0) {
    if (RestartAtIndexEntry(stream, entry) < 0) return ErrSeekRead;
  } else {
    const int result = RestartAtStreamStart(stream);
    if (result != 0) return result;
  }
  return DecodeJumpTarget(stream, frameNumber);
}

// SetFrameNumber's checks and jump; `resetBuffers` also empties the frame
// buffer and the output slots (every jump but the backward step's).
int JumpChecked(VideoStream* stream, int32_t frameNumber, bool resetBuffers) {
  if (!StreamIsIndexed(stream)) return ErrNotIndexed;
  if (frameNumber < 1 || frameNumber > stream->index.frameCount) return ErrFrameOutOfRange;
  const int begun = BeginRepositioning(stream, DecodeFirstHeaders, resetBuffers);
  if (begun != 0) return begun;
  return RestartAndDecode(stream, frameNumber);
}

// Work mode 2 steps back along the frame list: the entry before the one
// delivered last.
bool TakeListStepBack(VideoStream* stream, int32_t* target) {
  FrameListState& list = stream->frameListState;
  if (list.frameList == nullptr || list.listPosition < 2 || list.listPosition - 2 >= list.frameListCount) {
    list.listPosition = 0;
    return false;
  }
  *target = list.frameList[list.listPosition - 2];
  --list.listPosition;
  return true;
}

// The jump the frame buffer's backward step makes for each frame it takes in.
int BufferedBackwardSeek(VideoStream* stream, int32_t frameNumber) {
  if (stream->workMode == 2 && !TakeListStepBack(stream, &frameNumber)) return ErrFrameListEnd;
  return SeekToFrameIndexed(stream, frameNumber);
}

constexpr int32_t kMaxRestartCount = 1 << 30;

int ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int(value);
}

}  // namespace

int DecodeFirstHeaders(VideoStream* stream) {
  if (stream->sequenceHeaderCount != 0) return 0;
  return DecodeToFrame(stream, 1);
}

int DecodeJumpTarget(VideoStream* stream, int32_t frameNumber) {
  return StepPastDataEnd(DecodeToFrame, stream, frameNumber);
}

int32_t RestartAtIndexEntry(VideoStream* stream, int32_t entry) {
  IndexRestartPoint point{};
  // Only entries that exist: entry == entryCount names the slot the next I
  // picture would fill, which holds nothing to restart from.
  if (!GetIndexRestartPoint(&stream->index, entry, &point)) return -1;
  try {
    if (!RestoreEntryHeaders(stream, entry, point)) return -1;
  } catch (const StreamJump&) {
    return -1;  // the source could not deliver a recorded unit
  }
  stream->secondField = 0;
  stream->skipSecondField = 0;
  // The restart picture gets its recorded decode number again.
  // Recorded numbers come from index files too: the loops count on from
  // here, so the counter stays far below the 32-bit limit.
  const int64_t before = int64_t(point.decodeNumber) - 1;
  stream->pictureCount = before < 0 ? 0 : before > kMaxRestartCount ? kMaxRestartCount : int32_t(before);
  // The entry's time restarts the per-picture clock; a chunk time of the
  // restart picture is that picture's own.
  stream->currentTime = std::isfinite(point.time) ? point.time : 0.0;
  // The recorded time counts every picture before the entry's, repeated
  // fields included: it is where the display places from the restart on
  // begin (the I picture's, or those of the B pictures shown before it).
  stream->displayClock.next = stream->currentTime;
  stream->displayClock.nextNumber = stream->pictureCount + 1;
  stream->chunkTimeTaken = 0;
  stream->pendingTimeValid = 0;
  stream->state = StreamStateDecoding;
  return entry;
}

int SeekToFrameIndexed(VideoStream* stream, int32_t frameNumber) {
  return JumpChecked(stream, frameNumber, false);
}

int JumpToFrame(VideoStream* stream, int32_t frameNumber) { return JumpChecked(stream, frameNumber, true); }

// --- Exports --------------------------------------------------------------------------

int SetFrameNumber(VideoStream* stream, int frameNumber) {
  return RunMarkedBusy(stream, [&] { return JumpChecked(stream, frameNumber, true); });
}

int PrevFrame(VideoStream* stream) {
  const VideoFrame* current = stream->outputFrame;
  if (current == nullptr || current->displayNumber < 2) return ErrNoCurrentFrame;
  return RunMarkedBusy(stream, [&] {
    if (FrameBufferConfigured(stream)) return StepFrameBufferBackward(stream, BufferedBackwardSeek);
    if (stream->workMode == 2) {
      int32_t target = 0;
      return TakeListStepBack(stream, &target) ? JumpChecked(stream, target, true) : ErrFrameListEnd;
    }
    return JumpChecked(stream, current->displayNumber - 1, true);
  });
}

int GetPrevVideoFrame(VideoStream* stream, VideoFrame** frame) {
  if (frame == nullptr) return ErrInvalidArgument;
  *frame = nullptr;
  int result = PrevFrame(stream);
  if (result == 0 && stream->outputFrame == nullptr) result = ErrNoFrame;
  if (result == 0) *frame = stream->outputFrame;
  return result;
}

// CountFrames and FindLastFrameNumber read the source to its end: the frames
// held no longer belong to where the stream stands, so they are dropped as
// by a jump (a later step must not decode on from frames of another place).
void LeaveAtTheEnd(VideoStream* stream) {
  ClearWorkingPictures(stream);
  ResetFrameBuffer(stream);
  ResetSlotPool(&stream->slotPool);
}

namespace {

// CountFrames with the stream marked busy.
int CountFromStreamStart(VideoStream* stream, int* count) {
  LeaveAtTheEnd(stream);
  const double start = 0.0;
  *count = 0;
  // Counted from anywhere but the start the number would be wrong: a
  // source that cannot go back there answers for the count.
  const int rewound = SeekSourceRate(stream, &start);
  if (rewound != 0) return rewound;
  int pictures = 0;
  try {
    for (;;) {
      const int code = NextStartCode(stream->reader);
      if (code < 0 || code == kSequenceEndCode) break;
      if (code == kPictureStartCode && pictures < INT_MAX) ++pictures;
    }
  } catch (const StreamJump&) {
    // A refill that cannot be completed ends the count like the end of data.
  }
  *count = pictures;
  return 0;
}

// FindLastFrameNumber with the stream marked busy.
int LastFrameNumberFromHere(VideoStream* stream, int* frameNumber) {
  LeaveAtTheEnd(stream);
  BitReader* reader = stream->reader;
  int64_t framesBeforeGop = -1;   // G
  uint32_t highestReference = UINT32_MAX;  // M, -1 until a GOP header
  try {
    if (stream->state != StreamStateEnded && RefillBitReader(reader) > 0) {
      for (;;) {
        const int code = NextStartCode(reader);
        if (code < 0 || code == kSequenceEndCode) break;
        if (code == kSequenceHeaderCode) {
          // The time codes count frames of the sequence in force: its frame
          // rate, not the one of wherever decoding stood (or the default of
          // a stream that has not decoded yet).
          ParseSequenceHeader(stream);
          const int next = NextStartCode(reader);
          if (next == kExtensionStartCode && PeekBits(reader, 4) == uint32_t(kSequenceExtensionId)) {
            SkipBits(reader, 4);
            ParseSequenceExtension(stream);
          } else if (next >= 0) {
            --reader->chunk->cursor;  // taken again by the walk
          }
          SetFramePeriod(stream);
        } else if (code == kGroupStartCode) {
          ParseGopHeader(stream);
          const GroupOfPicturesRecord& gop = stream->groupOfPictures;
          const double seconds =
              (double(gop.timeCodeHours) * 60.0 + double(gop.timeCodeMinutes)) * 60.0 + double(gop.timeCodeSeconds);
          const double frames = seconds * double(stream->index.frameRate) + double(gop.timeCodePictures) + 0.5;
          // A frame rate that is no number cannot date anything.
          framesBeforeGop = frames >= 0.0 && frames < double(INT32_MAX) ? int64_t(frames) : 0;
          highestReference = 0;
        } else if (code == kPictureStartCode) {
          if (RefillBitReader(reader) <= 0) break;
          SetFramePeriod(stream);
          ParsePictureHeader(stream);
          // Unsigned: pictures before the first GOP header leave M at -1.
          if (stream->temporalReferenceNow > highestReference) highestReference = stream->temporalReferenceNow;
        }
      }
    }
  } catch (const StreamJump&) {
    // The end of the stream as far as the source can deliver it.
  }
  const int64_t highest = highestReference == UINT32_MAX ? -1 : int64_t(highestReference);
  *frameNumber = ClampToInt32(highest + framesBeforeGop + 1);
  return framesBeforeGop == -1 || highest == -1 ? ErrNoTimeCode : 0;
}

}  // namespace

int CountFrames(VideoStream* stream, int* count) {
  if (count == nullptr) return ErrInvalidArgument;
  return RunMarkedBusy(stream, [&] { return CountFromStreamStart(stream, count); });
}

int FindLastFrameNumber(VideoStream* stream, int* frameNumber) {
  if (frameNumber == nullptr) return ErrInvalidArgument;
  return RunMarkedBusy(stream, [&] { return LastFrameNumberFromHere(stream, frameNumber); });
}

}  // namespace orv
