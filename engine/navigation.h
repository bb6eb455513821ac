// Navigation: jumps to a display frame number through the index table, the
// backward step, counting frames and finding the last frame number.
//
// A jump clears the working pictures, restarts the source at the index
// entry whose I picture is displayed at or before the target (restoring the
// headers in force there) and decodes forward with DecodeToFrame, which
// decodes only I and P pictures and the target itself. The decode counter
// and the time continue from the entry's recorded values, so the frame
// handed out carries the number, bytes and time sequential decoding gives
// it (in display order the time comes from the picture's chunk time, else
// from the temporal-reference anchor or the frame shown before it, the B
// pictures passed over being dated as they are passed and each frame
// lasting one period and the half periods of its repeated fields; the
// display places begin at the entry's recorded time; in work mode 1 the
// time comes from the entry's clock). The headers in force include every quantiser-matrix
// extension whose matrices are still in force at the entry.
// A target displayed before the first entry's I picture (leading B
// pictures of an open GOP) is decoded from the stream start.
//
// Every call here marks the stream busy (StreamStateDecoding) while it runs,
// so a call arriving from one of the host's callbacks meanwhile is refused
// by the writable handle check; the end states (StreamStateEnded,
// StreamStateDataEnded) are kept unless a jump brings the stream back.
#pragma once

#include <cstdint>

#include "engine/video_stream.h"

namespace orv {

// --- The busy mark ---------------------------------------------------------------
// MarkStreamBusy: StreamStateDecoding unless the stream is in an end state.
// MarkStreamIdle: back to StreamStateIdle when the stream is still marked
// busy (an end state reached meanwhile is kept).
void MarkStreamBusy(VideoStream* stream);
void MarkStreamIdle(VideoStream* stream);

// The bracket of every call that moves the stream: `call` (answering a code)
// runs with the stream marked busy, and the stream is marked idle after.
template <class Call>
int RunMarkedBusy(VideoStream* stream, Call&& call) {
  MarkStreamBusy(stream);
  const int result = call();
  MarkStreamIdle(stream);
  return result;
}

// --- Steps shared by every jump ------------------------------------------------------

// The working pictures lose their numbers; no reference, current or output
// frame; no field pair under way; no end of data pending; no frame handed
// out to date the next ones from, and no temporal-reference anchor.
void ClearWorkingPictures(VideoStream* stream);

// The start of every repositioning: the first sequence header through
// `firstHeaders` (nothing when it is null), the working pictures cleared and
// the stream marked busy, then, with `dropBuffered`, the frame buffer and the
// output slots emptied (every repositioning but the backward step's, whose
// frame buffer must survive its jumps). 0 or the error of the header step.
int BeginRepositioning(VideoStream* stream, int (*firstHeaders)(VideoStream*), bool dropBuffered);

// Puts the source back at the stream start and counts everything again from
// the first picture, as a fresh stream counts it; the stream is left marked
// busy. Returns 0, or the source's error when it cannot seek there.
int RestartAtStreamStart(VideoStream* stream);

// Puts the source at index entry `entry` and restores what is in force
// there: the sequence header with its sequence extension, the quantiser
// matrix extension when one is recorded, and the chunk that begins at the
// entry's picture start code; the decode counter and time become the
// entry's (so its I picture gets its recorded decode number again), and the
// chunk time of the restart picture will be taken as its own. The
// stream is left marked busy. Returns `entry`, or -1 when there is no such
// entry (0 <= entry < entryCount) or the source cannot deliver the
// recorded units.
int32_t RestartAtIndexEntry(VideoStream* stream, int32_t entry);

// SetFrameNumber without resetting the frame buffer and the slot pool: for
// the backward step, whose frame buffer must survive the jump.
int SeekToFrameIndexed(VideoStream* stream, int32_t frameNumber);

// The jump of SetFrameNumber from step 3 on, for callers that did the checks
// and the first-header decode themselves: clears, resets the frame buffer
// and slot pool, restarts and decodes to `frameNumber`.
int JumpToFrame(VideoStream* stream, int32_t frameNumber);

// True when the stream has a complete index table.
inline bool StreamIsIndexed(const VideoStream* stream) { return stream->index.indexed == 1; }

// Decodes the first frame while no sequence header has been parsed, so the
// restart has a sequence to restore into (a file-read index can precede any
// decoding). 0, or the decode's failure.
int DecodeFirstHeaders(VideoStream* stream);

// One decode step of a jump or a seek (`step` with `args`), taken once more
// when the source's data ended on the way: that ends the stream and flushes
// the frames still held, so a jump to the last frames of a stream without a
// sequence end code, or a seek whose I picture is the last reference, comes
// out instead of answering ErrEndOfData forever.
template <class Step, class... Args>
int StepPastDataEnd(Step step, VideoStream* stream, Args... args) {
  int result = step(stream, args...);
  if (result == ErrEndOfData) result = step(stream, args...);
  return result;
}

// The target of a jump: StepPastDataEnd of DecodeToFrame.
int DecodeJumpTarget(VideoStream* stream, int32_t frameNumber);

}  // namespace orv
