// The Edit scan: the plain index scan that also builds the Edit records and
// can stop at a number of display places and go on later.
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/edit_index.h"
#include "engine/navigation.h"
#include "engine/scan_step.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "platform/allocation.h"
#include "platform/recovery.h"

namespace orv {

// What a stopped scan keeps for the next call: its private stream context
// (the headers in force, the decode counter, the field-pair state), its
// clock and where it stopped.
struct EditScanState {
  VideoStream* copy;
  ScanWalk walk;           // the clock and the pending picture
  bool sequenceSeen;       // the first sequence header was taken
  bool resumeKnown;        // `resume` holds the position of the next start code to take
  StreamPosition resume;
};

namespace {

struct Scan {
  EditScanState* state;
  IndexTable* table;
  int memoryResult;
};

// One start code by the recording rule and the Edit record rule. false
// when the stream has ended.
bool TakeStartCode(Scan& scan, int code) {
  EditScanState& st = *scan.state;
  VideoStream* s = st.copy;
  const ScanStep step = TakeScanStartCode(s, scan.table, st.walk, code, ScanStepOptions{true}, &scan.memoryResult);
  if (step == ScanStep::kNewPicture &&
      RecordEditPicture(scan.table, s->pictureCount, s->pictureCodingType, s->groupOfPictures.closedGop != 0) != 0) {
    scan.memoryResult = ErrNoMemory;
  }
  return step != ScanStep::kEnded;
}

bool LimitReached(const IndexTable* table, int limit) { return limit <= 0 || table->editFrameCount >= limit; }

// Walks until the limit or the end of the stream. true when the stream ended.
bool Walk(Scan& scan, int limit) {
  EditScanState& st = *scan.state;
  BitReader* reader = st.copy->reader;
  int code;
  if (!st.sequenceSeen) {
    // Everything before the first sequence header is ignored.
    do {
      code = NextStartCode(reader);
      if (code == ErrEndOfData) return true;
    } while (code != kSequenceHeaderCode);
    st.sequenceSeen = true;
  } else {
    code = NextStartCode(reader);
    if (code == ErrEndOfData) return true;
  }
  for (;;) {
    if (!TakeStartCode(scan, code)) return true;
    if (LimitReached(scan.table, limit)) return false;
    code = NextStartCode(reader);
    if (code == ErrEndOfData) return true;
  }
}

// Where the next call takes up: the next listed start code of the chunk.
void RememberResumePoint(EditScanState* st) {
  VideoStream* s = st->copy;
  const ChunkBuffer* chunk = s->reader->chunk;
  st->resumeKnown = false;
  if (chunk->cursor < 0 || chunk->cursor >= chunk->count) return;
  const uint32_t offset = chunk->offsets[chunk->cursor];
  if (offset > uint32_t(INT32_MAX)) return;
  st->resumeKnown = CallSourceGetPosition(s->source, s->decoderId, int(offset), &st->resume) == 0;
}

EditScanState* NewScanState(VideoStream* stream) {
  auto* st = static_cast<EditScanState*>(AllocZeroed(1, sizeof(EditScanState)));
  if (st == nullptr) return nullptr;
  st->copy = static_cast<VideoStream*>(AllocMemory(sizeof(VideoStream)));
  if (st->copy == nullptr) {
    FreeMemory(st);
    return nullptr;
  }
  std::memcpy(static_cast<void*>(st->copy), stream, sizeof(VideoStream));
  ForgetScanPictureState(st->copy);
  return st;
}

}  // namespace

void FreeEditScanState(VideoStream* stream) {
  EditScanState* st = stream->editScan;
  if (st == nullptr) return;
  FreeMemory(st->copy);
  FreeMemory(st);
  stream->editScan = nullptr;
}

int ScanStreamForIndexEdit(VideoStream* stream, IndexTable* table, int limit) {
  if (stream == nullptr || table == nullptr || stream->reader == nullptr) return ErrInvalidArgument;
  BitReader* reader = stream->reader;
  // A scan goes on only in the table it started and left unfinished; every
  // way the Edit records can be dropped or built anew also drops the context.
  const bool resume = stream->editScan != nullptr && table->editCapacity > 0 && table->indexed == 0;
  if (!resume) {
    FreeEditScanState(stream);
    EditScanState* st = NewScanState(stream);
    if (st == nullptr) return ErrNoMemory;
    reader->stream = st->copy;
    const double start = 0.0;
    const int sought = SeekSourceRate(stream, &start);
    reader->stream = stream;
    if (sought != 0) {
      FreeMemory(st->copy);
      FreeMemory(st);
      return sought;
    }
    // The whole table anew; the frame rate, a running value, is kept.
    DiscardPartialIndexTable(table);
    if (ResizeIndexArrays(table, 0, kIndexEditInitialCapacity) != 0 || StartEditArrays(table) != 0) {
      FreeIndexTable(table);
      FreeMemory(st->copy);
      FreeMemory(st);
      return ErrNoMemory;
    }
    stream->editScan = st;
  } else if (stream->editScan->resumeKnown) {
    // Back to where the previous call stopped, whatever the host did since.
    const int sought = SeekSourceAbsolute(stream, &stream->editScan->resume);
    if (sought != 0) return sought;
  }

  EditScanState* st = stream->editScan;
  Scan scan{st, table, 0};
  bool ended = true;
  reader->stream = st->copy;
  try {
    ended = Walk(scan, limit);
  } catch (const StreamJump&) {
    ended = true;  // a refill that cannot be completed ends the stream
  }
  reader->stream = stream;

  VideoStream* copy = st->copy;
  if (table->editCapacity > 0) table->binFrameCount = copy->pictureCount;
  int result = scan.memoryResult;
  if (!ended) {
    RememberResumePoint(st);
    return result;
  }
  if (result == 0 && copy->pictureCount > 0) {
    FinishEditRecords(table);
    FinishIndexTable(table, copy, copy->pictureCount, st->walk.clock, stream);
  } else {
    table->indexed = 0;  // no picture, or entries lost: not complete
  }
  FreeEditScanState(stream);
  return result;
}

int BuildIndexTableEdit(VideoStream* stream, int limit) {
  return RunMarkedBusy(stream, [&] { return ScanStreamForIndexEdit(stream, &stream->index, limit); });
}

}  // namespace orv
