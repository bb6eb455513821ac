// A stream over the file source for the tests that drive the exports, and a
// digest of the frames it hands out, so that frames reached by different
// roads (sequential decoding, jumps, backward steps) can be compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvvid.h"

namespace orvtest {

// The facts of one frame handed out, with a 64-bit digest of its visible
// samples (luma, then the interleaved chroma rows).
struct FrameFacts {
  int displayNumber = 0;
  int decodeNumber = 0;
  int codingType = 0;
  uint64_t digest = 0;
  bool operator==(const FrameFacts&) const = default;
};
FrameFacts FactsOf(const VideoFrame& frame);
std::string ToString(const FrameFacts& facts);

// A stream created over the file source (or a memory copy of bytes);
// destroyed with the session. `ok` is false when either could not be made.
class StreamSession {
 public:
  explicit StreamSession(const std::string& path);
  explicit StreamSession(std::vector<uint8_t> bytes);
  ~StreamSession();
  StreamSession(const StreamSession&) = delete;
  StreamSession& operator=(const StreamSession&) = delete;

  bool ok() const { return stream_ != nullptr; }
  // Destroys the stream now and returns the library's answer; the session
  // then only closes the source.
  int Close();
  VideoStream* stream() const { return stream_; }
  StreamSource* source() const { return source_; }

 private:
  void Create();
  StreamSource* source_ = nullptr;
  VideoStream* stream_ = nullptr;
};

// Every frame orvGetNextVideoFrame hands out until ErrNoFrame (or a second
// ErrEndOfData in a row, or another failure, which goes to *finalResult).
std::vector<FrameFacts> DecodeAll(VideoStream* stream, int* finalResult = nullptr);

}  // namespace orvtest
