// One-lookup tables for the short run/level codes of the two DCT
// coefficient tables.
//
// Internal to block/parse_coefficients_*.cpp. The run/level loop spends most
// of its time on one dependency chain per code: window -> table entry ->
// length -> next window. These tables shorten it: one entry per 10-bit
// window, each holding the code's length, run and level ready to use, so a
// short code costs one load and one shift. Windows that start an escape, a
// code longer than 10 bits or an invalid code say so, and the parser then
// reads that code from the same position through the long-code rows below,
// or (escapes, invalid codes) the ordinary two-level lookup, so the results
// never differ from it.
//
// A window holding a short code and then the end-of-block code says so in
// the same entry (kFastLastCoefficient), so the commonest end of a block costs
// no trip of its own round the chain.
//
// Entry layout (int32), laid out so that the loop takes each field with one
// instruction: the low byte is the length, the second byte the scan step.
//   bits 0-4    bits to consume (0 for kFastSlow; with the end-of-block code
//               for kFastLastCoefficient)
//   bits 5-6    kind: kFastCoefficient, kFastEndOfBlock, kFastSlow,
//               kFastLastCoefficient
//   bits 8-15   run + 1, the step to the coefficient's scan position
//   bits 16-31  level, signed
#pragma once

#include <cstdint>

#include "engine/vlc_decode.h"

namespace orv::coeff {

inline constexpr int kFastBits = 10;
inline constexpr int32_t kFastCoefficient = 0 << 5;
inline constexpr int32_t kFastEndOfBlock = 1 << 5;
inline constexpr int32_t kFastSlow = 2 << 5;
inline constexpr int32_t kFastLastCoefficient = 3 << 5;  // a coefficient, then end of block
inline constexpr int32_t kFastKindMask = 3 << 5;

constexpr unsigned FastLength(int32_t e) { return static_cast<unsigned>(e) & 31u; }
constexpr unsigned FastStep(int32_t e) { return (static_cast<unsigned>(e) >> 8) & 255u; }
constexpr int FastRun(int32_t e) { return static_cast<int>(FastStep(e)) - 1; }
constexpr int FastLevel(int32_t e) { return e >> 16; }

// The codes the 10-bit window cannot hold all start with six or more zeros
// (the escape with exactly five and a one), so they get a second table:
// one row per count of leading zeros, 6..11, indexed by the five bits after
// the first one. Same entry layout; a row entry that cannot settle its
// window says kFastSlow.
inline constexpr int kLongFirstZeros = 6;
inline constexpr int kLongRows = 6;
inline constexpr int kLongTailBits = 5;
inline constexpr int kLongEntries = kLongRows << kLongTailBits;
inline constexpr int kEscapeZeros = 5;  // 000001: the escape in both tables

// The long-code entry of a 32-bit window, first bit in bit 31, from
// `entries` (kLongEntries of them); kFastSlow when the window does not start
// with a long code.
inline int32_t LongEntry(const int32_t* entries, uint32_t window) {
  const unsigned zeros = static_cast<unsigned>(__builtin_clz(window | 1u));
  const unsigned row = zeros - kLongFirstZeros;  // wraps for fewer zeros
  if (row >= unsigned(kLongRows)) return kFastSlow;
  return entries[(row << kLongTailBits) | ((window << zeros << 1) >> (32 - kLongTailBits))];
}

// The entries of both run/level tables, made when the library loads, so the
// parsers index them without a first-use check. [intra_vlc_format]: the
// table of that format (0 the table every non-intra block uses).
struct alignas(64) FastRunLevelTables {
  int32_t entries[2][1 << kFastBits];
  int32_t interEntries[2][1 << kFastBits];  // 2 x level + sign(level)
  // The first code of a non-intra block, where "1s" is run 0, level +-1 and
  // the end-of-block code cannot occur: interEntries[0] otherwise.
  int32_t interFirstEntries[1 << kFastBits];
  int32_t slow[1 << kFastBits];             // every window through the two-level lookup
  int32_t longEntries[2][kLongEntries];     // the codes of 11 bits and more
  int32_t interLongEntries[kLongEntries];   // the same as 2 x level + sign(level), table 0
};
extern const FastRunLevelTables FastRunLevel;

// dct_dc_size in one lookup: the luma code (9-bit window) and the chroma
// code (10-bit window) are complete prefix codes, so every window holds one;
// an entry is the size (0..11) | the code's length << 4.
//
// The small sizes, whose code and dct_dc_differential fit in kDcWindowBits
// bits together (sizes 0..5 of both), also have the differential
// ready: one entry per kDcWindowBits-bit window, differential << 5 | the
// bits of both, or 0 where the window holds a longer pair (no pair is 0
// bits long).
inline constexpr int kDcWindowBits = 10;
struct DcSizeTables {
  uint8_t luma[1 << 9];
  uint8_t chroma[1 << 10];
  int16_t lumaDifferentials[1 << kDcWindowBits];
  int16_t chromaDifferentials[1 << kDcWindowBits];
};
extern const DcSizeTables DcSizeEntries;

constexpr unsigned DcSize(uint8_t e) { return e & 15u; }
constexpr unsigned DcSizeLength(uint8_t e) { return e >> 4; }
constexpr int DcDifferential(int16_t e) { return e >> 5; }
constexpr unsigned DcDifferentialLength(int16_t e) { return static_cast<unsigned>(e) & 31u; }

// The fast entries of a run/level table of the kDctGiveBack form with a
// 9-bit first level (CoefficientVlcTables[2] or [3]); for any other table,
// entries that send every window through the two-level lookup.
const int32_t* FastRunLevelEntries(const VlcEntry* table);

// The same entries with the level field holding 2 x level + sign(level), the
// factor the non-intra reconstruction multiplies by, so that the non-intra
// loop takes it straight from the entry.
const int32_t* FastInterRunLevelEntries(const VlcEntry* table);

// The entries of `table` built afresh (for tests; the parsers use the tables
// above).
void BuildFastRunLevelEntries(const VlcEntry* table, int32_t (&entries)[1 << kFastBits]);
void BuildLongRunLevelEntries(const VlcEntry* table, int32_t (&entries)[kLongEntries]);

}  // namespace orv::coeff
