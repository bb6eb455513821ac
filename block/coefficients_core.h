// The code-reading core shared by the coefficient parsers.
//
// Internal to block/parse_coefficients_*.cpp. Everything here is inline and
// written for the per-coefficient hot loop: the bit cache lives in a local
// copy of the reader, each run/level code costs one 32-bit peek and one or
// two table loads, and the three output forms
// (prescaled, saturated, raw) are template policies, so the loop itself has
// no per-coefficient branch on the form.
//
// Safety against hostile streams:
//   * the scan position is always reduced modulo 64 and every destination is
//     a 64-value block (or a 128-value interleaved column pair placed by a
//     bounded base), so no code can write outside the coefficient area;
//   * reads never leave the chunk: past its end they yield zero bits, an
//     invalid run/level code, so a parse that runs off the data fails;
//   * products are formed in 64 bits, stores cut to 16 bits by conversion.
#pragma once

#include <cstdint>

#include "block/coefficients_fast_table.h"
#include "engine/bit_reader.h"
#include "engine/vlc_decode.h"

namespace orv::coeff {

#if defined(__GNUC__)
#define ORV_COEFF_INLINE inline __attribute__((always_inline))
#define ORV_LIKELY(x) __builtin_expect(!!(x), 1)
#define ORV_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define ORV_COEFF_INLINE inline
#define ORV_LIKELY(x) (x)
#define ORV_UNLIKELY(x) (x)
#endif

// Entry values of the DCT run/level tables.
inline constexpr int kEndOfBlock = kDctEndOfBlock;
inline constexpr int kEscape = kDctEscape;
inline constexpr int kInvalid = kVlcInvalid;

// A local copy of the worker's reader for the length of one macroblock.
// The cache, its bit count and the load position are plain members of a
// local whose address never escapes, so they stay in registers through the
// block loop: the top-up near the end of the data is a call that takes
// values and returns the bytes to merge, never a pointer to the cursor.
// Reads past the chunk's bytes yield zero bits (as the reader's own do),
// which are an invalid run/level code, so a parse that runs off the data ends
// with a failure.
struct BitCursor {
  uint64_t cache;      // next unread bits, most significant first
  int32_t bits;        // valid bits in cache
  uint64_t pos;        // next byte to load
  const uint8_t* data;
  uint64_t dataBytes;

  // Tops up to at least 57 valid bits (the reader's contract).
  ORV_COEFF_INLINE void Refill() {
    if (ORV_LIKELY(pos + 8 <= dataBytes)) {
      cache |= LoadBigEndian64(data + pos) >> bits;  // bits < 64 here
      const int32_t bytes = (63 - bits) >> 3;
      pos += static_cast<uint64_t>(bytes);
      bits += bytes * 8;
    } else {
      // Byte by byte: (64 - bits) / 8 bytes bring the count to 57..64.
      const int32_t bytes = (64 - bits) >> 3;
      cache |= CacheTailBytes(data, dataBytes, pos, bits);
      pos += static_cast<uint64_t>(bytes);
      bits += bytes * 8;
    }
  }

  // The next 32 bits, first bit in bit 31. Leaves at least 32 bits cached.
  ORV_COEFF_INLINE uint32_t Peek32() {
    if (bits < 32) Refill();
    return static_cast<uint32_t>(cache >> 32);
  }
  // Consumes n (0..32) bits.
  ORV_COEFF_INLINE void Skip(unsigned n) {
    if (bits < static_cast<int32_t>(n)) Refill();
    Drop(n);
  }
  // Consumes n (0..32) bits of the 32 that the last Peek32 made sure of.
  ORV_COEFF_INLINE void Drop(unsigned n) {
    cache <<= n;
    bits -= static_cast<int32_t>(n);
  }
  // The next n (0..32) bits, right-aligned.
  ORV_COEFF_INLINE uint32_t Get(unsigned n) {
    if (bits < static_cast<int32_t>(n)) Refill();
    const uint32_t value = static_cast<uint32_t>(cache >> (63 - n) >> 1);
    Drop(n);
    return value;
  }
};

// dct_dc_size from its one-level table (width 9 luma, 10 chroma), then
// dct_dc_differential.
ORV_COEFF_INLINE int32_t ReadDcDifferential(BitCursor& bc, const VlcEntry* table, unsigned width) {
  int length;
  const int value =
      DecodeVlcEntries<VlcLengthForm::kCodeBits>(table, width, bc.Peek32(), &length);
  bc.Drop(static_cast<unsigned>(length));
  // Both size codes are complete prefix codes, so the table has no invalid
  // entry; the size is bounded all the same.
  const unsigned size = (value >= 0 && value <= 11) ? static_cast<unsigned>(value) : 0;
  if (size == 0) return 0;
  const uint32_t b = bc.Get(size);
  // b >= 2^(s-1): positive; else b - (2^s - 1).
  if (b >> (size - 1)) return static_cast<int32_t>(b);
  return static_cast<int32_t>(b) - static_cast<int32_t>((1u << size) - 1);
}

// The same through the one-lookup tables (block/coefficients_fast_table.h):
// the small sizes from `differentials` (kDcWindowBits-bit windows), the
// others through the size entries (`entries`, `width`-bit windows): code
// and differential are at most 10 + 11 bits, so both come from one 32-bit
// window.
ORV_COEFF_INLINE int32_t ReadDcDifferentialFast(BitCursor& bc, const int16_t* differentials, const uint8_t* entries,
                                                unsigned width) {
  const uint32_t x = bc.Peek32();
  const int32_t d = differentials[x >> (32 - kDcWindowBits)];
  if (ORV_LIKELY(d != 0)) {
    bc.Drop(static_cast<unsigned>(d) & 31u);
    return d >> 5;
  }
  const unsigned e = entries[x >> (32 - width)];
  const unsigned length = e >> 4, size = e & 15u;
  if (size == 0) {
    bc.Drop(length);
    return 0;
  }
  bc.Drop(length + size);
  const uint32_t b = (x << length) >> (32 - size);
  // b >= 2^(s-1): positive; else b - (2^s - 1).
  if (b >> (size - 1)) return static_cast<int32_t>(b);
  return static_cast<int32_t>(b) - static_cast<int32_t>((1u << size) - 1);
}

// One run/level code (a 9-bit first level, 8-bit second-level blocks).
// Returns kEndOfBlock, kInvalid, or 1 with run and level set. An invalid code
// consumes the bits its table entry accounts for.
ORV_COEFF_INLINE int ReadRunLevel(BitCursor& bc, const VlcEntry* table, bool mpeg2, int& run,
                                  int& level) {
  int length;
  const int value =
      DecodeVlcEntries<VlcLengthForm::kDctGiveBack>(table, 9, bc.Peek32(), &length);
  bc.Drop(static_cast<unsigned>(length) & 31);
  if (ORV_LIKELY(value != kEscape)) {
    if (value == kEndOfBlock || value == kInvalid) return value;
    run = DctRun(value);
    level = DctLevel(value);
    return 1;
  }
  const uint32_t x = bc.Peek32();
  run = static_cast<int>(x >> 26);
  if (mpeg2) {
    // 6-bit run, 12-bit two's-complement level.
    level = static_cast<int32_t>(x << 6) >> 20;
    bc.Drop(18);
  } else {
    // 6-bit run, signed level byte; 0x00 and 0x80 announce a second byte:
    // 0x00 u gives u, 0x80 u gives u - 256.
    const int byte = static_cast<int8_t>(static_cast<uint8_t>(x >> 18));
    if (byte == 0 || byte == -128) {
      level = 2 * byte + static_cast<int>((x >> 10) & 255);
      bc.Drop(22);
    } else {
      level = byte;
      bc.Drop(14);
    }
  }
  return 1;
}

// A code the one-lookup entries leave to the two-level table, read out of
// line: these are rare, and keeping their code out of the block loop leaves
// its registers to the common codes. Callers pass a copy of their cursor,
// so that theirs stays in registers. `run` is -1 for the end of block, -2
// for an invalid code.
struct RunLevel {
  int32_t run;
  int32_t level;
};

inline __attribute__((noinline)) RunLevel ReadSlowRunLevel(BitCursor& bc, const VlcEntry* table, bool mpeg2) {
  int run = 0, level = 0;
  const int r = ReadRunLevel(bc, table, mpeg2, run, level);
  if (r != 1) return {r == kEndOfBlock ? -1 : -2, 0};
  return {run, level};
}

ORV_COEFF_INLINE int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace orv::coeff
