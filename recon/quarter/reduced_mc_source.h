// Where a reduced-scale prediction reads its reference samples (quarter and
// eighth scale).
//
// A prediction's source arrives as one byte offset into the reference
// plane, read as line offset / stride and byte column offset % stride, as at
// full scale (recon/full/mc_source.h): the handlers keep every block inside
// the plane's lines horizontally, so that is always the block's true place,
// however far the vector moves it. A footprint inside the plane is read in
// place; one that leaves it (only a damaged stream's vector can, above or
// below the picture) is read from an edge-extended copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_source.h"

namespace orv {

// Arguments as FetchMcSource's; inverseStride is 1.0 / plane.stride.
inline McSource FetchReducedSource(const McPlane& plane, double inverseStride, int64_t offset, bool fieldRows,
                                   int width, int rows, int unit, int halfCase, uint8_t* scratch) {
  return FetchMcSourceFast(plane, inverseStride, offset, fieldRows, width, rows, unit, halfCase, scratch);
}

}  // namespace orv
