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
// Entry layout (int32):
//   bits 0-4    bits to consume (0 for kFastSlow)
//   bits 5-6    kind: kFastCoefficient, kFastEndOfBlock, kFastSlow
//   bits 8-13   run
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
constexpr int FastRun(int32_t e) { return (e >> 8) & 63; }
constexpr int FastLevel(int32_t e) { return e >> 16; }

// The fast entries of a run/level table of the kDctGiveBack form with a
// 9-bit first level (CoefficientVlcTables[2] or [3]); for any other table,
// entries that send every window through the two-level lookup.
const int32_t* FastRunLevelEntries(const VlcEntry* table);

// The same entries with the level field holding 2 x level + sign(level), the
// factor the non-intra reconstruction multiplies by, so that the non-intra
// loop takes it straight from the entry.
const int32_t* FastInterRunLevelEntries(const VlcEntry* table);

// The entries of `table` built afresh (for tests; the parsers use the tables
// above, made once on first use).
void BuildFastRunLevelEntries(const VlcEntry* table, int32_t (&entries)[1 << kFastBits]);

}  // namespace orv::coeff
