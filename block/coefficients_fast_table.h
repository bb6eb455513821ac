// One-lookup tables for the short run/level codes of the two DCT
// coefficient tables.
//
// Internal to block/parse_coefficients_*.cpp. The run/level loop spends most
// of its time on one dependency chain per code: window -> table entry ->
// length -> next window. These tables shorten it: one entry per 10-bit
// window, each holding the code's length, run and level ready to use, so a
// short code costs one load and one shift. Windows that start an escape, a
// code longer than 10 bits or an invalid code say so, and the parser then
// reads that code through the ordinary two-level lookup from the same
// position, so the results never differ from it.
//
// Entry layout (int32), laid out so that the loop takes each field with one
// instruction: the low byte is the length, the second byte the scan step.
//   bits 0-4    bits to consume (0 for kFastSlow)
//   bits 5-6    kind: kFastCoefficient, kFastEndOfBlock, kFastSlow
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
inline constexpr int32_t kFastKindMask = 3 << 5;

constexpr unsigned FastLength(int32_t e) { return static_cast<unsigned>(e) & 31u; }
constexpr unsigned FastStep(int32_t e) { return (static_cast<unsigned>(e) >> 8) & 255u; }
constexpr int FastRun(int32_t e) { return static_cast<int>(FastStep(e)) - 1; }
constexpr int FastLevel(int32_t e) { return e >> 16; }

// The entries of both run/level tables, made when the library loads, so the
// parsers index them without a first-use check. [intra_vlc_format]: the
// table of that format (0 the table every non-intra block uses).
struct alignas(64) FastRunLevelTables {
  int32_t entries[2][1 << kFastBits];
  int32_t interEntries[2][1 << kFastBits];  // 2 x level + sign(level)
  int32_t slow[1 << kFastBits];             // every window through the two-level lookup
};
extern const FastRunLevelTables FastRunLevel;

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

}  // namespace orv::coeff
