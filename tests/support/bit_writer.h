// A small MSB-first bit writer for hand-made stream units in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvtest {

class BitWriter {
 public:
  // Appends the low `bits` bits of value (0..32), most significant first.
  BitWriter& Put(uint32_t value, int bits);
  BitWriter& PutBit(bool bit) { return Put(bit ? 1u : 0u, 1); }
  // Pads with zero bits to the next byte boundary.
  BitWriter& AlignZero();
  // Aligns, then appends 00 00 01 code.
  BitWriter& PutStartCode(uint8_t code);
  BitWriter& PutBytes(const std::vector<uint8_t>& bytes);

  size_t BitCount() const { return bits_; }
  // The bytes written so far, a partial last byte padded with zeros.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// An MPEG-2 sequence start: a sequence header of width x height (aspect 1,
// 25 Hz), its extension (main profile at main level, interlaced, 4:2:0) and
// a closed GOP header at time 0.
void PutMpeg2SequenceStart(BitWriter& w, int width, int height);

}  // namespace orvtest
