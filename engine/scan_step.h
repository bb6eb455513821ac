// The step both index scans take at each start code: the recording rule for
// headers, picture start codes and first slices, on a private stream copy.
#pragma once

#include <cstdint>

#include "engine/index_table.h"

namespace orv {

// A scan's running state between start codes.
struct ScanWalk {
  double clock;        // the running stream time
  double pictureTime;  // the clock at the pending picture's header
  bool headerPending;  // a picture header was parsed and its first slice not met yet
  bool skipping;       // after a picture's first slice: up to the next picture, sequence or GOP
};

enum class ScanStep {
  kGoOn,        // the start code was taken (or skipped)
  kNewPicture,  // a first slice began a new picture, now recorded under copy->pictureCount
  kEnded,       // the stream ended (sequence end, failed refill, no decode number left)
};

// What the step does besides the plain recording rule.
struct ScanStepOptions {
  bool parseGopHeader;  // read each GOP header (for its closed_gop flag)
};

// Resets a scan's copy to a stream that has seen nothing: counters, field
// flags, coding types and temporal references, the store, anchor and output
// times are zero; no frame, index array or Edit context is reachable from it.
// The settings and the source connection stay.
void ForgetScanPictureState(VideoStream* copy);

// One start code. Records it into `table`; sets *memoryResult to ErrNoMemory
// when the table's arrays could not grow.
ScanStep TakeScanStartCode(VideoStream* copy, IndexTable* table, ScanWalk& walk, int code,
                           const ScanStepOptions& options, int* memoryResult);

}  // namespace orv
