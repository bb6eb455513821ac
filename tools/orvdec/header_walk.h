// The header walk of `orvdec info`: reads a stream's sequence, GOP and
// picture headers with the library's own bit reader and header parsers.
#pragma once

#include <cstdint>
#include <vector>

#include "orvvid.h"

namespace orvdec {

// What the first sequence header and its extension say.
struct SequenceSummary {
  bool found = false;
  int type = 0;                 // 1 MPEG-1, 2 MPEG-2
  uint32_t width = 0;           // coded size, extensions included
  uint32_t height = 0;
  int chromaFormat = 0;         // 1 4:2:0, 2 4:2:2, 3 4:4:4
  int frameRateCode = 0;
  double frameRate = 0.0;       // frames per second, extension n/d applied
  uint32_t bitRate = 0;         // bits per second
  int profileAndLevel = -1;     // profile_and_level_indication, -1 without an extension
  int progressiveSequence = 1;
};

// One sequence, GOP or picture header, in stream order.
struct HeaderLine {
  enum Kind { kSequence, kGop, kPicture } kind = kSequence;
  bool refused = false;         // the parser refused the unit (forbidden or reserved values)
  // Sequence.
  uint32_t width = 0, height = 0;
  int aspectRatio = 0, frameRateCode = 0;
  uint32_t bitRate = 0;
  // GOP.
  int hours = 0, minutes = 0, seconds = 0, pictures = 0;
  int closedGop = 0, brokenLink = 0;
  // Picture (MPEG-1 pictures carry the MPEG-1 meaning of the MPEG-2 fields).
  int codingType = 0;           // 1 I, 2 P, 3 B, 4 D, other values as read
  uint32_t temporalReference = 0;
  int pictureStructure = 3;     // 1 top, 2 bottom, 3 frame
  int topFieldFirst = 0, repeatFirstField = 0, progressiveFrame = 1;
  int fCode[2][2] = {{15, 15}, {15, 15}};  // [forward, backward][horizontal, vertical]; 15 unused
  int qScaleType = 0, intraVlcFormat = 0, alternateScan = 0;
  int intraDcPrecision = 8;     // bits
  int concealmentMotionVectors = 0;
};

struct HeaderWalk {
  SequenceSummary summary;
  std::vector<HeaderLine> headers;  // filled only when every header was asked for
};

// Walks the stream from its current position: up to the first GOP or picture
// after the first sequence header, or with `allHeaders` to the end of the
// data. The stream must be new (nothing decoded yet). A failed read ends the
// walk where it is; what was read stays.
void WalkStreamHeaders(VideoStream* stream, bool allHeaders, HeaderWalk* walk);

// "Main", "High", "4:2:2", ... and "Main", "High 1440", ...; "" when unknown.
const char* ProfileName(int profileAndLevel);
const char* LevelName(int profileAndLevel);

}  // namespace orvdec
