// The index scan: a walk over every start code of the stream on a private
// copy of the stream context.
#include "engine/index_scan.h"

#include <cstring>

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/headers/headers.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "interface/entry_points.h"
#include "platform/allocation.h"
#include "platform/recovery.h"

namespace orv {

namespace {

// The copy starts as a stream that has seen nothing: header and picture
// counters, field flags, coding types and temporal references, the store
// and the anchor and output times are zero; the settings and the source
// connection stay.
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
  // The copy decodes nothing: no frame of the stream is reachable from it.
  for (VideoFrame*& frame : copy->frames) frame = nullptr;
  copy->forwardReference = nullptr;
  copy->backwardReference = nullptr;
  copy->currentFrame = nullptr;
  copy->outputFrame = nullptr;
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
  VideoStream* copy;
  IndexTable* table;
  double clock;        // the running stream time
  double pictureTime;  // the clock at the pending picture's header
  bool headerPending;  // a picture header was parsed and its first slice not met yet
  bool skipping;       // after a picture's first slice: up to the next picture, sequence or GOP
  int memoryResult;    // ErrNoMemory once the arrays could not grow
};

// One start code by the recording rule. false when the stream has ended.
bool TakeStartCode(Scan& scan, int code) {
  VideoStream* s = scan.copy;
  BitReader* reader = s->reader;
  if (scan.skipping && !EndsSkip(code)) return true;
  scan.skipping = false;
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
        // A repeated field or frame: its extra display time, in half periods.
        scan.clock += double(s->repeatField) * s->framePeriod * 0.5;
        s->repeatField = 0;
      }
      return true;
    }
    case kGroupStartCode:
      RecordIndexUnit(scan.table, s, code);
      return true;
    case kPictureStartCode:
      RecordIndexUnit(scan.table, s, code);
      // A chunk time, when the source gives one, replaces the clock.
      s->chunkTimeTaken = 0;
      s->pendingTimeValid = 0;
      s->currentTime = scan.clock;
      if (RefillBitReader(reader) == ErrEndOfData) return false;
      scan.clock = s->currentTime;
      SetFramePeriod(s);
      ParsePictureHeader(s);
      scan.pictureTime = scan.clock;
      scan.headerPending = true;
      return true;
    case kSequenceEndCode:
      return false;
    default:
      break;
  }
  if (!IsSliceStartCode(code) || !scan.headerPending) return true;

  // The first slice of a picture: counted as the decode loops count it.
  scan.headerPending = false;
  scan.skipping = true;
  const int type = s->pictureCodingType;
  if (type < 1 || type > 4 || s->pictureCorrupt || s->sequenceCorrupt || !SequenceUsable(s)) return true;
  const bool field = s->pictureStructure == 1 || s->pictureStructure == 2;
  // Only a field of the other parity completes a pair; a frame picture or a
  // field of the same parity begins a new picture (the partner was lost).
  if (s->secondField && field && s->pictureStructure != s->firstFieldStructure) {
    s->secondField = 0;  // the pair is complete
  } else {
    if (field) s->firstFieldStructure = s->pictureStructure;
    const int32_t d = ++s->pictureCount;
    if (RecordIndexPicture(scan.table, d, type, scan.pictureTime) != 0) scan.memoryResult = ErrNoMemory;
    s->secondField = field ? 1 : 0;
  }
  if (s->secondField == 0) scan.clock += s->framePeriod;
  return true;
}

void Walk(Scan& scan) {
  BitReader* reader = scan.copy->reader;
  int code;
  // Everything before the first sequence header is ignored.
  do {
    code = NextStartCode(reader);
    if (code == ErrEndOfData) return;
  } while (code != kSequenceHeaderCode);
  while (TakeStartCode(scan, code)) {
    code = NextStartCode(reader);
    if (code == ErrEndOfData) return;
  }
}

}  // namespace

int ScanStreamForIndex(VideoStream* stream, IndexTable* table) {
  if (stream == nullptr || table == nullptr || stream->reader == nullptr) return ErrInvalidArgument;
  auto* copy = static_cast<VideoStream*>(AllocMemory(sizeof(VideoStream)));
  if (copy == nullptr) return ErrNoMemory;
  std::memcpy(static_cast<void*>(copy), stream, sizeof(VideoStream));
  ForgetPictureState(copy);

  BitReader* reader = stream->reader;
  reader->stream = copy;
  const double start = 0.0;
  int result = SeekSourceRate(stream, &start);
  if (result != 0) {
    reader->stream = stream;
    FreeMemory(copy);
    return result;
  }
  result = ResizeIndexArrays(table, 0, kIndexInitialCapacity);
  if (result != 0) {
    // The old entries are gone with the failed fresh arrays.
    table->indexed = 0;
    reader->stream = stream;
    FreeMemory(copy);
    return result;
  }

  // The scan's clock starts at the stream's start, whatever the stream has
  // decoded so far: the table's times are stream times.
  Scan scan{copy, table, start, start, false, false, 0};
  try {
    Walk(scan);
  } catch (const StreamJump&) {
    // A refill that cannot be completed ends the stream.
  }
  reader->stream = stream;

  if (scan.memoryResult != 0) {
    // Entries were lost: the table is not complete.
    table->indexed = 0;
    result = scan.memoryResult;
  } else if (copy->pictureCount > 0) {
    FinishIndexTable(table, copy, copy->pictureCount, scan.clock, stream);
  } else {
    // No picture: the arrays are empty, and a table completed before is not
    // complete any more.
    table->indexed = 0;
  }
  FreeMemory(copy);
  return result;
}

int BuildIndexTable(VideoStream* stream) {
  StreamPosition here{};
  const bool haveHere = GetAbsPosition(stream, &here) == 0;
  const int result = ScanStreamForIndex(stream, &stream->index);
  if (haveHere) {
    SeekSourceAbsolute(stream, &here);
  } else {
    const double start = 0.0;
    SeekSourceRate(stream, &start);
  }
  return result;
}

}  // namespace orv
