// Where a reduced-scale prediction reads its reference samples (quarter and
// eighth scale).
//
// A prediction's source arrives as one byte offset into the reference
// plane. When the footprint, read as the line offset / stride and the byte
// offset % stride, lies inside the plane, the plane itself is read: that is
// always the case for a vector that stays inside the reference, however far
// it moves horizontally. Otherwise the vector leaves the plane (only a
// damaged stream's can) and FetchMcSource (recon/full/mc_source.h) makes an
// edge-extended copy, taking the horizontal displacement nearest to the
// macroblock's column to decide which edge is extended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/full/mc_source.h"

namespace orv {

// Arguments as FetchMcSource's; inverseStride is 1.0 / plane.stride.
inline McSource FetchReducedSource(const McPlane& plane, double inverseStride, int64_t offset, int64_t column,
                                   bool fieldRows, int width, int rows, int unit, int halfCase, uint8_t* scratch) {
  const int64_t stride = plane.stride;
  if (offset >= 0 && offset <= INT32_MAX) {
    const int64_t line = DivideByStride(offset, stride, inverseStride);
    const int64_t x = offset - line * stride;
    const int64_t footWidth = width + ((halfCase & 2) ? unit : 0);
    const int64_t lastLine = line + (fieldRows ? 2 : 1) * (rows - 1 + (halfCase & 1));
    if (x + footWidth <= stride && lastLine < plane.rows) {
      return McSource{plane.data + offset, static_cast<ptrdiff_t>(fieldRows ? 2 * stride : stride)};
    }
  }
  return FetchMcSource(plane, offset, column, fieldRows, width, rows, unit, halfCase, scratch);
}

}  // namespace orv
