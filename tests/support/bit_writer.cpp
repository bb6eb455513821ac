/*
 * Builds a byte vector one bit at a time; every writer here ends in Put, the one place that grows
 * the vector and advances the bit count, so the two stay in step.
 */
#include "support/bit_writer.h"

namespace orvtest {

BitWriter& BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) {
    // The new byte starts as zero, so only one bits need storing.
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80u >> (bits_ % 8));
    ++bits_;
  }
  return *this;
}

BitWriter& BitWriter::AlignZero() {
  while (bits_ % 8 != 0) Put(0, 1);
  return *this;
}

BitWriter& BitWriter::PutStartCode(uint8_t code) {
  AlignZero();
  return Put(0x000001, 24).Put(code, 8);
}

BitWriter& BitWriter::PutBytes(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) Put(b, 8);
  return *this;
}

std::vector<uint8_t> BitWriter::Bytes() const { return bytes_; }

void PutMpeg2SequenceStart(BitWriter& w, int width, int height) {
  w.PutStartCode(0xB3).Put(uint32_t(width), 12).Put(uint32_t(height), 12).Put(1, 4).Put(3, 4).Put(2500, 18);
  w.Put(1, 1).Put(10, 10).Put(0, 1).Put(0, 1).Put(0, 1);
  w.PutStartCode(0xB5).Put(1, 4).Put(0x48, 8).Put(0, 1).Put(1, 2).Put(0, 2).Put(0, 2).Put(0, 12).Put(1, 1);
  w.Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5);
  // These fields take 27 bits, so the writer stops 5 bits short of a byte; the next PutStartCode
  // pads them.
  w.PutStartCode(0xB8).Put(0, 1).Put(0, 5).Put(0, 6).Put(1, 1).Put(0, 6).Put(0, 6).Put(1, 1).Put(0, 1);
}

}  // namespace orvtest
