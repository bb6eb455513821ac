// The Edit scan: the plain index scan that also builds the Edit records and
// can stop at a number of display places and go on later.
#include <cstring>

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/edit_index.h"
#include "engine/headers/headers.h"
#include "engine/navigation.h"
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
  double clock;            // the running stream time
  double pictureTime;      // the clock at the pending picture's header
  bool sequenceSeen;       // the first sequence header was taken
  bool headerPending;      // a picture header was parsed and its first slice not met yet
  bool skipping;           // after a picture's first slice: up to the next picture, sequence or GOP
  bool resumeKnown;        // `resume` holds the position of the next start code to take
  StreamPosition resume;
};

namespace {

// The copy starts as a stream that has seen nothing, as the plain scan's
// copy does; it decodes nothing and owns nothing.
void ForgetPictureState(VideoStream* copy) {
  copy->sequenceHeaderCount = 0;
  copy->pictureHeaderCount = 0;
  copy->pictureCount = 0;
  copy->intraPictureCount = 0;
  copy->predictedPictureCount = 0;
  copy->secondField = 0;
  copy->skipSecondField = 0;
  copy->firstFieldStructure = 0;
  copy->codingTypeNow = 0;
  copy->codingTypeBefore = 0;
  copy->temporalReferenceNow = 0;
  copy->temporalReferenceBefore = 0;
  copy->storeWidth = 0;
  copy->storeHeight = 0;
  copy->storeReduceCoefficient = 0;
  copy->storeChromaFormat = 0;
  copy->anchorTime = 0.0;
  copy->anchorTemporalReference = 0;
  copy->lastOutputTime = 0.0;
  copy->repeatField = 0;
  copy->pendingRepeatHalves = 0;
  copy->dataEndedOnce = 0;
  copy->chunkTimeTaken = 0;
  copy->pendingTimeValid = 0;
  std::memset(&copy->groupOfPictures, 0, sizeof copy->groupOfPictures);
  for (VideoFrame*& frame : copy->frames) frame = nullptr;
  copy->forwardReference = nullptr;
  copy->backwardReference = nullptr;
  copy->currentFrame = nullptr;
  copy->outputFrame = nullptr;
  copy->binFrame = nullptr;
  copy->editScan = nullptr;
  // The table is written through the stream's own record, never the copy's.
  copy->index.firstFrame = nullptr;
  copy->index.decodeNumber = nullptr;
  copy->index.time = nullptr;
  copy->index.seqHeaderPos = nullptr;
  copy->index.quantMatrixPos = nullptr;
  copy->index.picturePos = nullptr;
  copy->index.gopPos = nullptr;
  copy->index.editPictureType = nullptr;
  copy->index.editDisplayOrder = nullptr;
  copy->index.editRestartPicture = nullptr;
}

bool EndsSkip(int code) {
  return code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode ||
         code == kSequenceEndCode;
}

bool SequenceUsable(const VideoStream* s) {
  return s->horizontalSize > 0 && s->verticalSize > 0 && s->chromaFormat >= 1 && s->chromaFormat <= 3;
}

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
  BitReader* reader = s->reader;
  if (st.skipping && !EndsSkip(code)) return true;
  st.skipping = false;
  switch (code) {
    case kSequenceHeaderCode:
      RecordIndexUnit(scan.table, s, code);
      ParseSequenceHeader(s);
      s->sequenceScalableExtension.scalableExtensionPresent = 0;
      s->secondField = 0;
      s->skipSecondField = 0;
      return true;
    case kExtensionStartCode: {
      RecordIndexUnit(scan.table, s, code);
      const int id = int(PeekBits(reader, 4));
      if (id == kSequenceExtensionId || id == kPictureCodingExtensionId) ParseExtension(s);
      if (s->repeatField != 0) {
        st.clock += double(s->repeatField) * s->framePeriod * 0.5;
        s->repeatField = 0;
      }
      return true;
    }
    case kGroupStartCode:
      RecordIndexUnit(scan.table, s, code);
      ParseGopHeader(s);  // for its closed_gop flag
      return true;
    case kPictureStartCode:
      RecordIndexUnit(scan.table, s, code);
      s->chunkTimeTaken = 0;
      s->pendingTimeValid = 0;
      s->currentTime = st.clock;
      if (RefillBitReader(reader) == ErrEndOfData) return false;
      st.clock = s->currentTime;
      SetFramePeriod(s);
      ParsePictureHeader(s);
      st.pictureTime = st.clock;
      st.headerPending = true;
      return true;
    case kSequenceEndCode:
      return false;
    default:
      break;
  }
  if (!IsSliceStartCode(code) || !st.headerPending) return true;

  // The first slice of a picture: counted as the decode loops count it.
  st.headerPending = false;
  st.skipping = true;
  const int type = s->pictureCodingType;
  if (type < 1 || type > 4 || s->pictureCorrupt || s->sequenceCorrupt || !SequenceUsable(s)) return true;
  const bool field = s->pictureStructure == 1 || s->pictureStructure == 2;
  if (s->secondField && field && s->pictureStructure != s->firstFieldStructure) {
    s->secondField = 0;  // the pair is complete
  } else {
    if (field) s->firstFieldStructure = s->pictureStructure;
    if (s->pictureCount == INT32_MAX) return false;  // no decode number left to give
    const int32_t d = ++s->pictureCount;
    if (RecordIndexPicture(scan.table, d, type, st.pictureTime) != 0) scan.memoryResult = ErrNoMemory;
    if (RecordEditPicture(scan.table, d, type, s->groupOfPictures.closedGop != 0) != 0) {
      scan.memoryResult = ErrNoMemory;
    }
    s->secondField = field ? 1 : 0;
  }
  if (s->secondField == 0) st.clock += s->framePeriod;
  return true;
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
  ForgetPictureState(st->copy);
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
    FinishIndexTable(table, copy, copy->pictureCount, st->clock, stream);
  } else {
    table->indexed = 0;  // no picture, or entries lost: not complete
  }
  FreeEditScanState(stream);
  return result;
}

int BuildIndexTableEdit(VideoStream* stream, int limit) {
  MarkStreamBusy(stream);
  const int result = ScanStreamForIndexEdit(stream, &stream->index, limit);
  MarkStreamIdle(stream);
  return result;
}

}  // namespace orv
