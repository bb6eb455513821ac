// The index scans' shared per-start-code step.
#include "engine/scan_step.h"

#include <cstring>

#include "engine/bit_reader.h"
#include "engine/chunk_buffer.h"
#include "engine/headers/headers.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"

namespace orv {

namespace {

bool EndsSkip(int code) {
  return code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode ||
         code == kSequenceEndCode;
}

bool SequenceUsable(const VideoStream* s) {
  return s->horizontalSize > 0 && s->verticalSize > 0 && s->chromaFormat >= 1 && s->chromaFormat <= 3;
}

}  // namespace

void ForgetScanPictureState(VideoStream* copy) {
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
  // The copy decodes nothing and owns nothing.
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

ScanStep TakeScanStartCode(VideoStream* s, IndexTable* table, ScanWalk& walk, int code,
                           const ScanStepOptions& options, int* memoryResult) {
  BitReader* reader = s->reader;
  if (walk.skipping && !EndsSkip(code)) return ScanStep::kGoOn;
  walk.skipping = false;
  switch (code) {
    case kSequenceHeaderCode:
      RecordIndexUnit(table, s, code);
      ParseSequenceHeader(s);
      s->sequenceScalableExtension.scalableExtensionPresent = 0;
      s->secondField = 0;
      s->skipSecondField = 0;
      return ScanStep::kGoOn;
    case kExtensionStartCode: {
      RecordIndexUnit(table, s, code);
      const int id = int(PeekBits(reader, 4));
      if (id == kSequenceExtensionId || id == kPictureCodingExtensionId) ParseExtension(s);
      if (s->repeatField != 0) {
        // A repeated field or frame: its extra display time, in half periods.
        walk.clock += double(s->repeatField) * s->framePeriod * 0.5;
        s->repeatField = 0;
      }
      return ScanStep::kGoOn;
    }
    case kGroupStartCode:
      RecordIndexUnit(table, s, code);
      if (options.parseGopHeader) ParseGopHeader(s);
      return ScanStep::kGoOn;
    case kPictureStartCode:
      RecordIndexUnit(table, s, code);
      // A chunk time, when the source gives one, replaces the clock.
      s->chunkTimeTaken = 0;
      s->pendingTimeValid = 0;
      s->currentTime = walk.clock;
      if (RefillBitReader(reader) == ErrEndOfData) return ScanStep::kEnded;
      walk.clock = s->currentTime;
      SetFramePeriod(s);
      ParsePictureHeader(s);
      walk.pictureTime = walk.clock;
      walk.headerPending = true;
      return ScanStep::kGoOn;
    case kSequenceEndCode:
      return ScanStep::kEnded;
    default:
      break;
  }
  if (!IsSliceStartCode(code) || !walk.headerPending) return ScanStep::kGoOn;

  // The first slice of a picture: counted as the decode loops count it.
  walk.headerPending = false;
  walk.skipping = true;
  const int type = s->pictureCodingType;
  if (type < 1 || type > 4 || s->pictureCorrupt || !SequenceUsable(s)) {
    return ScanStep::kGoOn;
  }
  const bool field = s->pictureStructure == 1 || s->pictureStructure == 2;
  ScanStep step = ScanStep::kGoOn;
  // Only a field of the other parity completes a pair; a frame picture or a
  // field of the same parity begins a new picture (the partner was lost).
  if (s->secondField && field && s->pictureStructure != s->firstFieldStructure) {
    s->secondField = 0;  // the pair is complete
  } else {
    if (field) s->firstFieldStructure = s->pictureStructure;
    if (s->pictureCount == INT32_MAX) return ScanStep::kEnded;  // no decode number left to give
    const int32_t d = ++s->pictureCount;
    if (RecordIndexPicture(table, d, type, walk.pictureTime) != 0) *memoryResult = ErrNoMemory;
    s->secondField = field ? 1 : 0;
    step = ScanStep::kNewPicture;
  }
  if (s->secondField == 0) walk.clock += s->framePeriod;
  return step;
}

}  // namespace orv
