// What orvdec decode does with each frame besides the planar YUV output:
// saving it as a file through the library (--save bmp|raw|jpeg DIR) and
// writing converted pixels instead of planar YUV (--convert FORMAT).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvdec/input.h"
#include "orvvid.h"

namespace orvdec {

struct FrameOutputOptions {
  unsigned saveKind = SaveKindNone;
  std::string saveDirectory;
  int convertFormat = 0;  // 0: planar YUV; else one of the library's Format values
  bool rgbOrder = false;  // --rgb-order: red first (RGB formats only)
};

// Parses --save KIND DIR, --convert FORMAT or --rgb-order at argv[i].
// Returns the arguments taken, 0 when argv[i] is none of them, or -1 for a
// missing or unknown value (a one-line message has been printed).
int ParseFrameOutputOption(int argc, char** argv, int i, FrameOutputOptions* options);

// Creates the save directory when needed; 0, or 1 after a message.
int PrepareFrameOutput(const FrameOutputOptions& options);

// With --save: saves the frame as DIR/NNNNNN.EXT (raw planes: .i, .y, .u,
// .v), NNNNNN the given number. Each file is written under a temporary name
// and renamed into place, so a failed save leaves an earlier file as it
// was; a name that is the input file is refused. 0, or 1 after a message.
int SaveFrame(const FrameOutputOptions& options, VideoFrame* frame, int number, const Input& input);

// With --convert: the frame's converted pixels, rows packed without padding:
//   15, 16, 24, 32   H rows of W pixels (2, 2, 3, 4 bytes each);
//   YUY2, UYVY       H rows of the W pixels rounded up to whole pairs;
//   YV12, YVU9       Y (W x H), then Cr, then Cb, each (W / d rounded up) x
//                    (H / d rounded down) samples, d = 2 or 4 (the rows
//                    the conversion gives).
// 0 or the library's code.
int ConvertFrame(const FrameOutputOptions& options, VideoFrame* frame, std::vector<uint8_t>* out);

// The usage lines of these options.
extern const char kFrameOutputUsage[];

}  // namespace orvdec
