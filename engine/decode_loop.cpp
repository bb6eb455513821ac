// The decode loops over the chunk's start codes.
#include "engine/decode_loop.h"

#include <climits>
#include <cstdint>

#include "block/block_order.h"
#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/index_table.h"
#include "engine/dispatch.h"
#include "engine/edit_index.h"
#include "engine/frame_store.h"
#include "engine/headers/headers.h"
#include "engine/reference_frames.h"
#include "engine/speed_control.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "platform/recovery.h"

namespace orv {

namespace {

using Order = LoopOrder;

// What a step of the walk asks for next.
enum class Next {
  kTakeNext,  // take the next start code
  kSkip,      // skip units up to the next picture, sequence or GOP header
  kReturn,    // leave the loop with Loop.result
};

struct Loop {
  VideoStream* stream;
  Order order;
  int32_t target;
  // A picture header was parsed in this chunk and its slices are not decided yet.
  bool pictureHeaderPending;
  int result;
};

Next Return(Loop& loop, int result) {
  loop.result = result;
  return Next::kReturn;
}

// What tells the loops apart.
// Decodes towards a target display number (references and the target only).
bool ToTarget(const Loop& loop) { return loop.order == Order::kToTarget || loop.order == Order::kEditToTarget; }
// Times from chunk times, temporal references and the last frame handed
// out instead of a running clock. The jump's loop dates its frames as the
// fetch that goes on after it does, so that a frame reached by a jump
// carries the time it has in sequential decoding: display order, but in
// work mode 1, whose adjustable-speed loop counts time per picture.
bool DisplayTimes(const Loop& loop) {
  switch (loop.order) {
    case Order::kDisplay:
    case Order::kEdit:
    case Order::kEditToTarget:
      return true;
    case Order::kToTarget:
      return loop.stream->workMode != 1;
    case Order::kStream:
    case Order::kSpeed:
      return false;
  }
  return false;
}
// Builds the index on the fly while prescan is on.
bool Records(const Loop& loop) {
  return loop.order == Order::kDisplay || loop.order == Order::kStream || loop.order == Order::kEdit;
}
// After the end of the source's data the next call skips to the next picture
// or header instead of taking the next chunk as a picture's.
bool ResumesAtNextUnit(const Loop& loop) {
  return loop.order == Order::kEdit || loop.order == Order::kEditToTarget;
}

bool IsFieldPicture(const VideoStream* s) { return s->pictureStructure == 1 || s->pictureStructure == 2; }

// One period for the picture just done, plus the extra display time of a
// repeated field or frame, counted after the picture's own time was taken.
void AdvanceTime(VideoStream* s) {
  s->currentTime += s->framePeriod + double(s->pendingRepeatHalves) * s->framePeriod * 0.5;
  s->pendingRepeatHalves = 0;
}

// Which working frame `frame` is: 0 to 2, or -1.
int SlotOf(const VideoStream* s, const VideoFrame* frame) {
  for (int i = 0; i < 3; ++i) {
    if (s->frames[i] == frame) return i;
  }
  return -1;
}

// The current picture's extra display time goes with its working frame.
void KeepRepeatHalves(VideoStream* s) {
  const int slot = SlotOf(s, s->currentFrame);
  if (slot < 0) return;
  s->displayClock.halves[slot] = s->displayClock.pictureHalves;
  s->displayClock.mark[slot] = 0;
}

// Display order: the current frame's time from the chunk time, or from the
// anchor by temporal reference, or none (the hand-out dates it then).
// Temporal references count display places, not the repeated fields shown
// between: a frame dated by them remembers how many half periods had been
// shown before the frame that brought the time (its origin), and the
// hand-out adds those shown since (engine/video_stream.h, DisplayClock).
void StampDisplayTime(VideoStream* s) {
  VideoFrame* frame = s->currentFrame;
  VideoStream::DisplayClock& clock = s->displayClock;
  const int slot = SlotOf(s, frame);
  const uint32_t temporalReference = s->temporalReferenceNow;
  if (s->currentTime != -1.0 && s->chunkTimeTaken == 0) {
    // Not a chunk time: the start value of the stream, a restart or a seek
    // (a clock for the loops that count time per picture). It dates the
    // first coded picture, which need not be the first one displayed, so it
    // is dropped here; frames without a time of their own are dated by
    // their display numbers.
    s->currentTime = -1.0;
  }
  if (s->currentTime != -1.0) {
    frame->time = s->currentTime;
    s->anchorTime = s->currentTime;
    s->anchorTemporalReference = temporalReference;
    clock.originSlot = slot + 1;
    s->chunkTimeTaken = 0;
    if (s->pendingTimeValid) {
      s->currentTime = s->pendingTime;
      s->pendingTimeValid = 0;
      s->chunkTimeTaken = 1;
    } else {
      s->currentTime = -1.0;
    }
  } else if (temporalReference > s->anchorTemporalReference) {
    frame->time = double(temporalReference - s->anchorTemporalReference) * s->framePeriod + s->anchorTime;
    s->anchorTime = frame->time;
    s->anchorTemporalReference = temporalReference;
    // An origin not shown yet is the frame that leaves next: nothing is
    // shown before it any more.
    if (slot >= 0) clock.mark[slot] = 1 + (clock.originSlot != 0 ? clock.shownHalves : clock.originMark);
  } else {
    frame->time = -1.0;
  }
}

// Display order: the time of a frame without one, where the next display
// place begins (after the frame shown last, or the start or restart point).
// A jump passes over the B pictures before its target without decoding
// them, but dates them as they are passed; display places passed without a
// frame (pictures not processed) count a period each, in a jump and before
// the first frame after the start or a jump.
double TimeWithoutOwn(const Loop& loop, int32_t displayNumber) {
  const VideoStream* s = loop.stream;
  const VideoStream::DisplayClock& clock = s->displayClock;
  const int64_t nextNumber = clock.nextNumber > 0 ? clock.nextNumber : 1;
  const int64_t gap = int64_t(displayNumber) - nextNumber;
  if ((ToTarget(loop) || s->lastOutputNumber <= 0) && gap > 0) return clock.next + double(gap) * s->framePeriod;
  return clock.next;
}

// A frame takes its display place: without a time of its own it gets the
// place's time, a frame dated by temporal reference the half periods of the
// repeated fields shown since its origin; the next place begins once the
// frame has been shown, one period and its own half periods later.
void TakeDisplayPlace(Loop& loop, VideoFrame* frame) {
  VideoStream* s = loop.stream;
  VideoStream::DisplayClock& clock = s->displayClock;
  const int slot = SlotOf(s, frame);
  if (slot >= 0 && clock.originSlot == slot + 1) {
    clock.originMark = clock.shownHalves;
    clock.originSlot = 0;
  }
  if (frame->time == -1.0) {
    frame->time = TimeWithoutOwn(loop, frame->displayNumber);
  } else if (slot >= 0 && clock.mark[slot] != 0) {
    frame->time += double(clock.shownHalves - (clock.mark[slot] - 1)) * s->framePeriod * 0.5;
  }
  const int32_t halves = slot >= 0 ? clock.halves[slot] : 0;
  if (slot >= 0) clock.mark[slot] = 0;
  clock.shownHalves += halves;
  clock.next = frame->time + s->framePeriod + double(halves) * s->framePeriod * 0.5;
  clock.nextNumber = frame->displayNumber < INT32_MAX ? frame->displayNumber + 1 : INT32_MAX;
}

// The time a frame leaves with, by the loop's clock.
void StampOutputTime(Loop& loop, VideoFrame* frame) {
  VideoStream* s = loop.stream;
  switch (DisplayTimes(loop) ? Order::kDisplay : loop.order) {
    case Order::kDisplay:
      TakeDisplayPlace(loop, frame);
      break;
    case Order::kStream:
      // Frames leave as they are decoded: the time reached so far is theirs.
      frame->time = s->currentTime;
      AdvanceTime(s);
      break;
    default:
      // The frame handed out trails the picture just decoded by one.
      frame->time = s->currentTime - s->framePeriod;
      AdvanceTime(s);
      break;
  }
  if (!DisplayTimes(loop)) {
    // Display-order steps after these go on from the frame handed out.
    s->displayClock.next = frame->time + s->framePeriod;
    s->displayClock.nextNumber = frame->displayNumber < INT32_MAX ? frame->displayNumber + 1 : INT32_MAX;
  }
  // A display-order step after a jump dates its frames from the last one.
  s->lastOutputTime = frame->time;
  s->lastOutputNumber = frame->displayNumber;
}

void HandOut(Loop& loop, VideoFrame* frame) {
  VideoStream* s = loop.stream;
  frame->state = 1;
  StampOutputTime(loop, frame);
  double rate = 0.0;
  frame->outputPosition = GetCurrentRelativePosition(s, &rate) == 0 ? rate : frame->startPosition;
  s->outputFrame = frame;
}

bool Allowed(const Loop& loop, const VideoFrame* frame) {
  if (frame == nullptr || frame->state != 2) return false;
  const int limit = ToTarget(loop) ? 3 : loop.stream->frameTypesToProcess;
  return frame->pictureCodingType >= 1 && frame->pictureCodingType <= limit;
}

// The stream has ended: one held frame per call, then ErrNoFrame.
int Flush(Loop& loop) {
  VideoStream* s = loop.stream;
  if (Records(loop) && s->state == StreamStateEnded) {
    // The last I or P picture takes the last display place.
    if (loop.order == Order::kEdit) FinishEditPrescan(s);
    PrescanFinish(s);
  }
  for (;;) {
    VideoFrame* candidate = nullptr;
    if (s->currentFrame != nullptr && s->currentFrame != s->backwardReference && Allowed(loop, s->currentFrame)) {
      candidate = s->currentFrame;
    } else if (s->currentFrame == s->backwardReference && Allowed(loop, s->forwardReference)) {
      candidate = s->forwardReference;
    } else if (Allowed(loop, s->backwardReference)) {
      candidate = s->backwardReference;
      // The last reference is displayed last.
      candidate->displayNumber = s->pictureCount;
    }
    if (candidate == nullptr) return ErrNoFrame;
    if (!ToTarget(loop) || candidate->displayNumber >= loop.target) {
      HandOut(loop, candidate);
      return 0;
    }
    // Below the target: it becomes the output frame without leaving, but
    // takes its time as if it left, so that the frames after it count on.
    candidate->state = 1;
    StampOutputTime(loop, candidate);
    s->outputFrame = candidate;
  }
}

// The source's data ended. The first time the stream stays resumable; a
// later call that finds no data either ends it, so that the frames still held
// come out (a source that reports the end of its data for good never answers
// with the empty read that would end the stream otherwise).
Next EndOfData(Loop& loop) {
  VideoStream* s = loop.stream;
  if (s->dataEndedOnce) {
    s->dataEndedOnce = 0;
    s->state = StreamStateEnded;
    return Return(loop, Flush(loop));
  }
  s->dataEndedOnce = 1;
  s->state = StreamStateDataEnded;
  return Return(loop, ErrEndOfData);
}

// Picture start code, from the read of the picture's chunk on.
Next StartPicture(Loop& loop) {
  VideoStream* s = loop.stream;
  loop.pictureHeaderPending = false;
  // The picture header begins the next chunk.
  if (RefillBitReader(s->reader) == ErrEndOfData) return EndOfData(loop);
  s->dataEndedOnce = 0;
  s->displayClock.pictureHalves = 0;  // until its coding extension says otherwise
  if (Records(loop)) PrescanPictureStart(s);
  SetFramePeriod(s);
  const int prepared = PrepareFrameStore(s);
  ParsePictureHeader(s);
  if (prepared == ErrNoMemory) return Return(loop, ErrNoMemory);
  // Without working frames (no valid sequence yet, a size the frames cannot
  // take) the picture is passed over.
  loop.pictureHeaderPending = prepared == 0;
  return Next::kTakeNext;
}

bool Wanted(const Loop& loop) {
  const VideoStream* s = loop.stream;
  const int type = s->pictureCodingType;
  if (type < 1 || type > 3) return false;
  if (ToTarget(loop)) {
    if (type != 3) return true;
    // Nothing refers to a B picture: only the target itself is decoded.
    return s->outputFrame != nullptr && s->outputFrame == s->currentFrame && s->currentFrame->displayNumber == loop.target;
  }
  // Adjustable speed: the score of the picture decides as well.
  if (loop.order == Order::kSpeed) return type <= s->frameTypesToProcess && s->speed.lastScore > 0;
  return type <= s->frameTypesToProcess;
}

// After a picture (or its second field) is decided.
Next ApplyOutputRule(Loop& loop) {
  VideoStream* s = loop.stream;
  VideoFrame* output = s->outputFrame;
  const bool ready = output != nullptr && output->state == 2;
  switch (loop.order) {
    case Order::kDisplay:
    case Order::kEdit:
      if (!ready) return Next::kSkip;
      HandOut(loop, output);
      return Return(loop, 0);
    case Order::kSpeed:
      // The picture right after the last decoded one of a group (score 0)
      // still lets the previous reference out; later skipped pictures hand
      // out nothing. Every picture counts one period either way.
      if (!ready || s->speed.lastScore < 0) {
        AdvanceTime(s);
        return Next::kSkip;
      }
      HandOut(loop, output);
      return Return(loop, 0);
    case Order::kStream:
      if (!ready) {
        AdvanceTime(s);
        return Next::kSkip;
      }
      HandOut(loop, output);
      return Return(loop, 0);
    case Order::kToTarget:
    case Order::kEditToTarget:
      if (!ready) {
        if (!DisplayTimes(loop)) AdvanceTime(s);
        return Next::kSkip;
      }
      HandOut(loop, output);
      if (output->displayNumber >= loop.target) return Return(loop, 0);
      return Next::kSkip;
  }
  return Next::kSkip;
}

// The first slice start code after a picture header.
Next DecidePicture(Loop& loop) {
  VideoStream* s = loop.stream;
  s->blockOrderTable = BlockOrderRow(s->pictureStructure, s->chromaFormat);
  if (!loop.pictureHeaderPending) return Next::kSkip;  // slices without a picture header
  loop.pictureHeaderPending = false;

  const int type = s->pictureCodingType;
  // Refused picture headers, forbidden or reserved coding types, or no
  // frames: the picture is passed over without being counted.
  if (type < 1 || type > 4 || s->pictureCorrupt || !FrameStoreReady(s)) {
    return Next::kSkip;
  }
  const bool field = IsFieldPicture(s);
  if (s->skipSecondField != 0) {
    --s->skipSecondField;
    // Only a field of the other parity is the partner of the ignored field.
    if (field && s->pictureStructure != s->firstFieldStructure) {
      if (Records(loop)) PrescanFrameDone(s);  // it completes the frame all the same
      return Next::kSkip;
    }
  }
  // Only a field of the other parity completes a pair; a frame picture or a
  // field of the same parity begins a new picture (the partner was lost).
  if (s->secondField && (!field || s->pictureStructure == s->firstFieldStructure)) s->secondField = 0;
  if (field && s->secondField == 0) s->firstFieldStructure = s->pictureStructure;

  SelectMacroblockDecoder(s);
  const bool firstPart = s->secondField == 0;
  bool wanted = true;
  if (firstPart) {
    AdvanceReferenceFrames(s);
    if (Records(loop)) {
      PrescanRecordPicture(s);
      if (!field) PrescanFrameDone(s);
      if (loop.order == Order::kEdit) RecordEditPrescanPicture(s);
    }
    if (loop.order == Order::kStream) s->outputFrame = s->currentFrame;
    if (s->currentFrame != nullptr) {
      KeepRepeatHalves(s);
      // The per-picture clocks date a frame when it leaves; until then it
      // has no time (not one left from the picture it held before).
      if (DisplayTimes(loop)) {
        StampDisplayTime(s);
      } else {
        s->currentFrame->time = -1.0;
      }
    }
    if (s->currentFrame != nullptr) s->currentFrame->startPosition = s->pictureStartPosition;
    if (loop.order == Order::kSpeed) ScoreSpeedPicture(s);
    wanted = Wanted(loop);
    // A B picture a jump passes over is shown before the target all the same.
    if (!wanted && ToTarget(loop) && DisplayTimes(loop) && s->pictureCodingType == 3 && s->currentFrame != nullptr &&
        s->outputFrame == s->currentFrame) {
      TakeDisplayPlace(loop, s->currentFrame);
    }
  } else if (Records(loop)) {
    PrescanFrameDone(s);  // the second field completes the frame
  }

  // After an unindexed seek a second field whose temporal reference differs
  // from the first one's belongs to another picture: the pair was broken by
  // the seek and everything is dropped.
  if (!ToTarget(loop) && s->seekResync && !firstPart &&
      s->temporalReferenceNow != s->temporalReferenceBefore) {
    wanted = false;
    ClearReferences(s);
  }

  if (!wanted) {
    // The partner of an undecoded first field is ignored too.
    if (field && firstPart) s->skipSecondField = 1;
  } else {
    const int decoded = DecodePicture(s);
    if (decoded == ErrThreadConflict || s->threadConflict) return Return(loop, ErrThreadConflict);
    s->secondField = field ? s->secondField ^ 1u : 0u;
    if (s->currentFrame != nullptr) s->currentFrame->state = 2;
    if (!ToTarget(loop) && s->seekResync && !s->secondField) {
      // The seek's resynchronisation counts the decoded pictures itself
      // (display order dates its frames by their display places).
      if (!DisplayTimes(loop) && loop.order != Order::kSpeed) s->currentTime += s->framePeriod;
      return Return(loop, 0);
    }
  }

  if (s->secondField) return Next::kSkip;
  return ApplyOutputRule(loop);
}

void TakeRepeatedField(Loop& loop) {
  VideoStream* s = loop.stream;
  if (s->repeatField == 0) return;
  if (Records(loop)) PrescanRepeatedField(s, s->repeatField);
  // Display order dates the frame shown after this one by it; the other
  // loops count time per picture.
  s->displayClock.pictureHalves = s->repeatField;
  if (!DisplayTimes(loop)) s->pendingRepeatHalves += s->repeatField;
  s->repeatField = 0;
}

Next Dispatch(Loop& loop, int code) {
  VideoStream* s = loop.stream;
  switch (code) {
    case kPictureStartCode:
      if (!s->secondField && FrameStoreWillBeRemade(s)) {
        // A new sequence needs new working frames: the frames still held
        // leave first, one per call, as at the end of a stream. The picture
        // start code is taken again by the next call.
        if (Flush(loop) == 0) {
          --s->reader->chunk->cursor;
          return Return(loop, 0);
        }
      }
      if (!s->secondField) s->pictureStartPosition = GetChunkStartPosition(s);
      if (Records(loop)) PrescanRecordUnit(s, code);
      return StartPicture(loop);
    case kUserDataStartCode:
      ParseUserData(s);
      break;
    case kSequenceHeaderCode:
      if (Records(loop)) PrescanRecordUnit(s, code);
      ParseSequenceHeader(s);
      s->sequenceScalableExtension.scalableExtensionPresent = 0;
      s->secondField = 0;
      s->skipSecondField = 0;
      break;
    case kExtensionStartCode:
      if (Records(loop)) PrescanRecordUnit(s, code);
      ParseExtension(s);
      TakeRepeatedField(loop);
      break;
    case kSequenceEndCode:
      s->state = StreamStateEnded;
      break;
    case kGroupStartCode:
      if (Records(loop)) PrescanRecordUnit(s, code);
      ParseGopHeader(s);
      // Temporal references restart with every GOP: until a picture brings a
      // time again, an anchor of the previous GOP must not date the new
      // GOP's pictures (they follow the last frame handed out instead).
      s->anchorTemporalReference = UINT32_MAX;
      break;
    default:
      if (IsSliceStartCode(code)) return DecidePicture(loop);
      break;  // anything else is ignored
  }
  if (s->state == StreamStateEnded) return Return(loop, Flush(loop));
  return Next::kTakeNext;
}

bool EndsSkipWalk(int code) {
  return code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode ||
         code == kSequenceEndCode;
}

int Walk(Loop& loop) {
  VideoStream* s = loop.stream;
  BitReader* reader = s->reader;
  int code = 0;
  Next next = Next::kTakeNext;

  if (s->sequenceHeaderCount == 0) {
    // Everything before the first sequence header is ignored.
    do {
      code = NextStartCode(reader);
      if (code == ErrEndOfData) return ErrEndOfData;
    } while (code != kSequenceHeaderCode);
    s->dataEndedOnce = 0;
    s->state = StreamStateDecoding;
    next = Dispatch(loop, code);
  } else if (s->state == StreamStateDataEnded) {
    s->state = StreamStateDecoding;
    // A picture cut off by the end of the data is given up by the Edit loops.
    next = ResumesAtNextUnit(loop) ? Next::kSkip : StartPicture(loop);
  } else if (s->state == StreamStateEnded) {
    return Flush(loop);
  } else {
    next = Next::kSkip;
  }

  for (;;) {
    if (next == Next::kReturn) return loop.result;
    if (next == Next::kSkip) {
      do {
        code = NextStartCode(reader);
        if (code == ErrEndOfData) break;
      } while (!EndsSkipWalk(code));
    } else {
      code = NextStartCode(reader);
    }
    if (code == ErrEndOfData) {
      next = EndOfData(loop);
      continue;
    }
    s->dataEndedOnce = 0;
    next = Dispatch(loop, code);
  }
}

}  // namespace

int RunDecodeLoop(VideoStream* stream, LoopOrder order, int32_t target) {
  if (stream == nullptr || stream->reader == nullptr) return ErrInvalidArgument;
  // A failed worker stops the stream for good.
  if (stream->threadConflict) return ErrThreadConflict;
  Loop loop{stream, order, target, false, 0};
  if ((order == Order::kStream || order == Order::kSpeed) && stream->currentTime == -1.0) {
    // After display-order steps, which keep no clock between pictures: the
    // clock goes on from the frame handed out last.
    stream->currentTime = stream->lastOutputNumber > 0 ? stream->displayClock.next : 0.0;
  }
  // While prescan is on, the display-order and stream-order loops build the
  // index as they go (a table that cannot be made is simply not built).
  if (order == Order::kEdit) {
    StartEditPrescan(stream);
  } else if (Records(loop)) {
    StartPrescanIndex(stream, kIndexInitialCapacity);
  }
  try {
    return Walk(loop);
  } catch (const StreamJump&) {
    // A refill that cannot be completed ends the stream.
    stream->state = StreamStateEnded;
    return Flush(loop);
  }
}

int StepDecodeLoop(VideoStream* stream, LoopOrder order, VideoFrame** frame) {
  const int result = RunDecodeLoop(stream, order, 0);
  if (frame != nullptr) *frame = result == 0 ? stream->outputFrame : nullptr;
  return result;
}

int DecodeLoopToTarget(VideoStream* stream, LoopOrder order, int32_t target) {
  if (stream != nullptr && stream->outputFrame != nullptr && stream->outputFrame->displayNumber > target) {
    return ErrFrameOutOfRange;
  }
  return RunDecodeLoop(stream, order, target);
}

int GetNextFrame(VideoStream* stream, VideoFrame** frame) { return StepDecodeLoop(stream, Order::kDisplay, frame); }

int GetNextFrameStreamOrder(VideoStream* stream, VideoFrame** frame) {
  return StepDecodeLoop(stream, Order::kStream, frame);
}

int DecodeToFrame(VideoStream* stream, int target) { return DecodeLoopToTarget(stream, Order::kToTarget, target); }

}  // namespace orv
