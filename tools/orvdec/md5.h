// MD5 of byte strings, for the per-frame checksums orvdec prints (the same
// digests the reference decoders' frame checksums use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvdec {

class Md5 {
 public:
  Md5();
  void Update(const uint8_t* data, size_t size);
  // The digest as 32 lower-case hex digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);
  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes seen
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

}  // namespace orvdec
