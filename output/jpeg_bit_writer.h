// Bit writer of the JPEG entropy-coded segment.
//
// Bits are gathered most significant first in a 64-bit accumulator and leave
// it a byte at a time; every 0xFF byte of the entropy-coded data is followed
// by a 0x00 byte so that no marker can appear inside the scan.
#pragma once

#include <cstdint>
#include <vector>

#include "output/jpeg_tables.h"

namespace orv {

class JpegBitWriter {
 public:
  explicit JpegBitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // Appends the low n bits of value (n = 0 to 32), most significant first.
  void PutBits(uint32_t value, int n) {
    if (n == 0) return;
    const uint64_t mask = (uint64_t(1) << n) - 1;
    acc_ = acc_ << n | (value & mask);
    pending_ += n;
    while (pending_ >= 8) {
      pending_ -= 8;
      const uint8_t byte = uint8_t(acc_ >> pending_);
      out_.push_back(byte);
      if (byte == 0xFF) out_.push_back(0x00);
    }
  }

  // Appends the code of value; false (and nothing appended) for a value
  // outside the table or without a code.
  bool PutHuffmanCode(const JpegHuffmanEncodeTable& table, int value) {
    if (value < table.minValue || value > table.maxValue) return false;
    const uint32_t entry = table.codes[size_t(value - table.minValue)];
    if (entry == 0) return false;
    PutBits(entry >> 8, int(entry & 0xFF));
    return true;
  }

  // Fills the last byte with 1-bits.
  void PadToByte() { PutBits(0xFF, (8 - pending_) & 7); }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;  // only the low pending_ bits are still to be written
  int pending_ = 0;
};

}  // namespace orv
