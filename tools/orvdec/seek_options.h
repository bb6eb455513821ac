// Where orvdec decode starts: --seek-frame N, --seek-rate R, --seek-time S,
// and --index FILE.vidx (an index file read before decoding).
//
// Every seek goes through an index table: without --index one is built by a
// scan of the stream first, so the frame a seek lands on carries its exact
// display number and time (without an index the library would number a
// rate or time seek from its frame-count estimate).
#pragma once

#include "orvvid.h"

namespace orvdec {

struct SeekOptions {
  const char* indexPath = nullptr;  // --index
  int kind = 0;                     // 0 none, 1 frame, 2 rate, 3 time
  long frame = 0;
  double value = 0.0;               // rate or seconds
};

// Parses one of the options above at argv[i]. Returns the arguments taken
// (2), 0 when argv[i] is none of them, or -1 for a missing or bad value (a
// message has been printed).
int ParseSeekOption(int argc, char** argv, int i, SeekOptions* options);

// Reads the index file and carries out the seek. On success *frame is the
// frame to write first (NULL without a seek); otherwise 1 after a message.
int ApplySeekOptions(const SeekOptions& options, VideoStream* stream, VideoFrame** frame);

// The usage lines of these options.
extern const char kSeekUsage[];

}  // namespace orvdec
