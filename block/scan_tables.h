// Coefficient scan orders.
//
// Row 0 is the zigzag scan, row 1 the alternate scan of MPEG-2. Entry n is
// the transposed index (8 x column + row) of the coefficient at scan position
// n, the same order in which coefficient blocks and quantiser matrices are
// stored, so one index serves all three.
#pragma once

#include <cstdint>

namespace orv {

inline constexpr int kZigzagScan = 0;
inline constexpr int kAlternateScan = 1;

extern const uint8_t ScanTables[2][64];

}  // namespace orv
