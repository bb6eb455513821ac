// What the file source learns about a stream from a light pass over its
// headers: frame rate and bit rate for the bit-rate properties and time
// seeks, and the random-access points that seeks land on.
//
// The survey reads only a few header fields at known offsets after the
// start codes that the scan found; it decodes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_source/start_code_scan.h"

namespace orv_tools {

// A place where decoding can start: the first header that leads to an I
// picture (its sequence header or GOP header when those come right before
// it, else the picture start code itself).
struct EntryPoint {
  uint32_t offset;        // stream byte of the start code
  uint32_t framesBefore;  // frames that begin before the I picture, in stream order
};

struct StreamSurvey {
  // Frames per second of the first sequence header (with the MPEG-2 sequence
  // extension's factor); 0 when unknown.
  double frameRate = 0.0;
  // Bits per second of the first sequence header (with the MPEG-2 extension
  // bits); 0 when unknown or marked variable.
  uint32_t headerBitRate = 0;
  // Frames in the stream: frame pictures, plus field pictures two to a frame.
  uint32_t frameCount = 0;
  std::vector<EntryPoint> entryPoints;  // in stream order
};

StreamSurvey SurveyStream(const uint8_t* data, size_t size, const StartCodeMap& map);

}  // namespace orv_tools
