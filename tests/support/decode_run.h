// Decoding a whole stream through the public interface, for the tests of the
// decode loops: every frame the library hands out, with its numbers, type,
// time and (on request) its planar bytes, in the order it hands them out.
// Also an independent scan of a stream's picture headers, made from the raw
// bytes without the library, that says what the decode must give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/picture_frames.h"  // ReadFileBytes

namespace orvtest {

struct DecodedFrame {
  int displayNumber = 0;
  int decodeNumber = 0;
  int codingType = 0;
  double time = 0;
  int chromaFormat = 0;
  std::vector<uint8_t> planar;  // Y, Cb, Cr as a planar reference decode lays them out
};

struct DecodeSettings {
  bool streamOrder = false;
  int threads = 0;          // 0: leave the default
  int precision = 0;        // 0: leave the default
  int reduce = 0;           // 0: leave the default (reduce coefficient 1)
  int frameTypes = 0;       // 0: leave the default (all)
  bool keepPixels = false;  // fill DecodedFrame.planar
  int maxCalls = 100000;    // bound on fetch calls, so a broken loop cannot hang a test
};

struct DecodeResult {
  int createResult = 0;
  int setupResult = 0;      // first failing setter, 0 when all took
  int finalResult = 0;      // the code that ended the run (ErrNoFrame at a clean end)
  int calls = 0;
  std::vector<DecodedFrame> frames;
};

// Decodes `bytes` (over the file source's memory form) until the library
// answers ErrNoFrame, a second ErrEndOfData in a row, or another failure.
DecodeResult DecodeBytes(const std::vector<uint8_t>& bytes, const DecodeSettings& settings);
DecodeResult DecodeFile(const std::string& path, const DecodeSettings& settings);

// One coded frame (a frame picture or a field pair) as the headers give it.
struct ScannedFrame {
  int codingType = 0;       // of the frame picture or of the first field
  int gop = 0;              // GOP headers seen before it
  int temporalReference = 0;
  int displayHalves = 2;    // display time in half frame periods (repeat_first_field)
  size_t offset = 0;        // byte offset of its (first) picture start code
};

struct StreamScan {
  std::vector<ScannedFrame> frames;  // decoding order
  double framePeriod = 0;            // of the first sequence header
  // Display rank (0-based) of every frame in decoding order: frames ordered
  // by GOP, then temporal reference.
  std::vector<int> DisplayRanks() const;
};

StreamScan ScanStream(const std::vector<uint8_t>& bytes);

}  // namespace orvtest
