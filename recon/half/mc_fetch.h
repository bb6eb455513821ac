// Where a half-scale prediction reads its reference samples.
//
// As in recon/mc_source.h: the prediction's byte offset in
// the reference plane is read as line offset / stride and byte column
// offset % stride, the block's true place for every vector the handlers pass
// on, however far it moves the block sideways (they keep blocks inside the
// plane's lines horizontally). When the whole footprint (the area, plus one
// sample and one row for the interpolation's taps) lies in the plane, the
// prediction reads the plane in place, the path of every conforming stream.
// Otherwise the footprint is copied into the caller's scratch with every
// coordinate clamped to the plane (rows within their field for field rows,
// samples past a line's end repeating its last one, chroma pairs keeping
// their component), so a vector that leaves the picture sees the picture's
// edge samples repeated outward and nothing outside the plane is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/mc_source.h"

namespace orv {

// Scratch of one footprint (up to 11 rows of up to 18 bytes).
inline constexpr ptrdiff_t kHalfScratchStep = kMcScratchStep;
inline constexpr size_t kHalfScratchBytes = kMcScratchBytes;

// footWidth bytes by footRows rows (lines, or field rows 2 x stride apart of
// the field that offset's line belongs to), the taps' extra sample and row
// included. inverseStride is 1.0 / plane.stride.
inline McSource FetchHalfSource(const McPlane& plane, double inverseStride, int64_t offset, bool fieldRows,
                                int footWidth, int footRows, int unit, uint8_t* scratch) {
  return FetchMcSourceFast(plane, inverseStride, offset, fieldRows, footWidth, footRows, unit, 0, scratch);
}

}  // namespace orv
