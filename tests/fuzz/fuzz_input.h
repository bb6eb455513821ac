// What the fuzz targets share: reading their option bytes from the front of
// an input, opening a stream over the rest, and a scratch directory for the
// files some targets write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "orvvid.h"

namespace orvfuzz {

// Takes option values from the front of an input; past its end every value
// is 0, so a short input still runs with defaults.
class Options {
 public:
  Options(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return v;
  }
  // The next n bytes into out (zeros past the end of the input).
  void Take(uint8_t* out, size_t n) {
    const size_t have = std::min(n, size_ - at_);
    if (have > 0) std::memcpy(out, data_ + at_, have);
    if (n > have) std::memset(out + have, 0, n - have);
    at_ += have;
  }
  // One of n values (n >= 1).
  int Pick(int n) { return Byte() % n; }
  // What the options leave.
  const uint8_t* rest() const { return data_ + at_; }
  size_t restSize() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A stream over bytes in memory (the file source's memory form). Opens on
// construction; stream() is NULL when the library refused it, or when a
// sequence header declares a picture of more than 1920 x 1088 samples.
class MemoryStream {
 public:
  MemoryStream(const uint8_t* data, size_t size);
  ~MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  VideoStream* stream() const { return stream_; }
  StreamSource* source() const { return source_; }

 private:
  StreamSource* source_ = nullptr;
  VideoStream* stream_ = nullptr;
};

// A directory of this process for the files a target writes (made once,
// left for the system's temporary-file cleaning); "" when none can be made.
const std::string& ScratchDirectory();

// Reads the ends of every row of a frame's planes and its user data, so that
// a buffer smaller than its stated geometry shows up under the address
// checker; the sum keeps the reads from being optimised away.
uint32_t TouchFrame(const VideoFrame* frame);

}  // namespace orvfuzz
