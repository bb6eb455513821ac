// Where a half-scale prediction reads its reference samples.
//
// Vectors come from the stream and nothing bounds them. A prediction names
// its area by a byte offset in the reference plane (made as the vector
// arithmetic makes it) and the macroblock's byte column: the area's column is
// the displacement from the macroblock's column nearest to it (within half a
// line either way) and its line follows from that. When the whole footprint
// (the area, plus one sample and one row for the interpolation's taps) lies
// in the plane, the prediction reads the plane in place, the path of every
// conforming stream. Otherwise the footprint is copied into the caller's
// scratch with every coordinate clamped to the plane (rows within their
// field for field rows, chroma pairs keeping their component), so a vector
// that leaves the picture sees the picture's edge samples repeated outward.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_source.h"

namespace orv {

// Scratch of one footprint: up to 11 rows of up to 18 bytes.
inline constexpr ptrdiff_t kHalfScratchStep = 32;
inline constexpr int kHalfScratchRows = 11;
inline constexpr size_t kHalfScratchBytes = kHalfScratchStep * kHalfScratchRows;

// footWidth bytes by footRows rows (lines, or field rows 2 x stride apart of
// the field that offset's line belongs to). inverseStride is 1.0 / stride.
McSource FetchHalfSource(const McPlane& plane, double inverseStride, int64_t offset, int64_t column, bool fieldRows,
                         int footWidth, int footRows, int unit, uint8_t* scratch);

}  // namespace orv
