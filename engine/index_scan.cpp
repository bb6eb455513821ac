// The index scan: a walk over every start code of the stream on a private
// copy of the stream context.
#include "engine/index_scan.h"

#include <cstring>

#include "engine/bit_reader.h"
#include "engine/scan_step.h"
#include "engine/source_adapter.h"
#include "engine/start_code.h"
#include "engine/video_stream.h"
#include "interface/entry_points.h"
#include "platform/allocation.h"
#include "platform/recovery.h"

namespace orv {

namespace {

struct Scan {
  VideoStream* copy;
  IndexTable* table;
  ScanWalk walk;
  int memoryResult;  // ErrNoMemory once the arrays could not grow
};

// One start code by the recording rule. false when the stream has ended.
bool TakeStartCode(Scan& scan, int code) {
  return TakeScanStartCode(scan.copy, scan.table, scan.walk, code, ScanStepOptions{false}, &scan.memoryResult) !=
         ScanStep::kEnded;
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
  ForgetScanPictureState(copy);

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
  Scan scan{copy, table, ScanWalk{start, start, false, false}, 0};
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
    FinishIndexTable(table, copy, copy->pictureCount, scan.walk.clock, stream);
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
  // The scan parses on a copy of the context, raising the host's header
  // events: the stream is busy meanwhile, so that a call from a callback
  // cannot move it under the scan. Its own state is untouched otherwise.
  const int32_t state = stream->state;
  stream->state = StreamStateDecoding;
  const int result = ScanStreamForIndex(stream, &stream->index);
  stream->state = state;
  if (haveHere) {
    SeekSourceAbsolute(stream, &here);
  } else {
    const double start = 0.0;
    SeekSourceRate(stream, &start);
  }
  return result;
}

}  // namespace orv
