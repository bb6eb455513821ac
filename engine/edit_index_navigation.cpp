// Edit stepping, the Edit jump, Edit decoding to a frame and Edit
// positioning by rate.
#include <climits>
#include <cmath>

#include "engine/chunk_buffer.h"
#include "engine/decode_loop.h"
#include "engine/edit_index.h"
#include "engine/index_table.h"
#include "engine/navigation.h"
#include "engine/positioning.h"
#include "engine/source_adapter.h"
#include "frame/frame_buffer.h"
#include "interface/entry_points.h"

namespace orv {

namespace {


// The first sequence header, when none has been parsed yet, taken from the
// stream start: an Edit scan leaves the reader wherever it stopped, and a
// stream with one sequence header has none after that point.
int EnsureFirstHeaders(VideoStream* stream) {
  if (stream->sequenceHeaderCount != 0) return 0;
  const int restarted = RestartAtStreamStart(stream);
  if (restarted != 0) return restarted;
  return DecodeToFrame(stream, 1);
}

// The last index entry whose I picture, taken by its decode number, does not
// come after the restart picture `restart`; -1 when there is none. An entry
// whose I picture has no display place yet ends the search.
int32_t EntryForRestartPicture(const IndexTable& table, int32_t restart) {
  if (table.firstFrame == nullptr || table.editDisplayOrder == nullptr) return -1;
  int32_t found = -1;
  for (int32_t i = 0; i < table.entryCount && i < table.capacity; ++i) {
    const int32_t place = table.firstFrame[i];
    // Entries may come from an index file: a place outside the records is
    // not known.
    if (place <= 0 || place > table.editFrameCount || place >= table.editCapacity) break;
    if (table.editDisplayOrder[place] > restart) break;
    found = i;
  }
  return found;
}

int JumpEdit(VideoStream* stream, int32_t frameNumber) {
  const IndexTable& table = stream->index;
  if (frameNumber > table.editFrameCount) return ErrNotIndexed;
  if (frameNumber < 1) return ErrFrameOutOfRange;
  const int begun = BeginRepositioning(stream, EnsureFirstHeaders, true);
  if (begun != 0) return begun;

  // The records are present: frameNumber <= editFrameCount < editCapacity.
  const int32_t decodeNumber = table.editDisplayOrder[frameNumber];
  const int32_t restart =
      decodeNumber >= 1 && decodeNumber < table.editCapacity ? table.editRestartPicture[decodeNumber] : 0;
  const int32_t entry = EntryForRestartPicture(table, restart);
  const bool atEntry = entry >= 0 && table.firstFrame[entry] <= frameNumber;
  if (!atEntry || RestartAtIndexEntry(stream, entry) < 0) {
    // The target is displayed before the I picture of every usable entry
    // (leading B pictures at the stream start), or the entry cannot be
    // restored: decode from the stream start.
    const int restarted = RestartAtStreamStart(stream);
    if (restarted != 0) return restarted;
  }
  return StepPastDataEnd(DecodeToFrameEdit, stream, frameNumber);
}

// The Edit road: the first headers from the stream start when none were
// parsed, and the Edit stepping.
const PositioningRoad kEditPositioning{EnsureFirstHeaders, GetNextFrameEdit, true, nullptr};

}  // namespace

int GetNextFrameEdit(VideoStream* stream, VideoFrame** frame) {
  return StepDecodeLoop(stream, LoopOrder::kEdit, frame);
}

int DecodeToFrameEdit(VideoStream* stream, int32_t target) {
  return DecodeLoopToTarget(stream, LoopOrder::kEditToTarget, target);
}

int SetFrameNumberEdit(VideoStream* stream, int frameNumber) {
  return RunMarkedBusy(stream, [&] { return JumpEdit(stream, frameNumber); });
}

int SetRatePositionEdit(VideoStream* stream, double rate) { return PositionByRate(stream, rate, kEditPositioning); }

}  // namespace orv
