// Where a reduced-scale prediction reads its reference samples (quarter and
// eighth scale).
//
// A prediction's source arrives as one byte offset into the reference
// plane, read as line offset / stride and byte column offset % stride, as in
// recon/mc_source.h: the handlers keep every block inside
// the plane's lines horizontally, so that is always the block's true place,
// however far the vector moves it. A footprint inside the plane is read in
// place; one that leaves it (only a damaged stream's vector can, above or
// below the picture) is read from an edge-extended copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recon/mc_source.h"

namespace orv {

// A reference plane for the fetch and the reciprocal of its stride, its row
// count made with the reciprocal instead of a division. `knownStride` and
// `knownInverse` are a reciprocal the caller already has (the target's),
// taken when the strides agree, as they do for every working picture of a
// stream. A plane without data or with a stride below 1 comes back with
// 0 rows; callers skip it.
struct ReducedPlane {
  McPlane plane;
  double inverseStride;
};

inline ReducedPlane MakeReducedPlane(const VideoPlane& p, int64_t knownStride, double knownInverse) {
  if (p.data == nullptr || p.stride <= 0) return ReducedPlane{McPlane{p.data, p.stride, 0}, 0.0};
  const double inverse = p.stride == knownStride ? knownInverse : 1.0 / static_cast<double>(p.stride);
  const int64_t rows = p.size >= 0 ? DivideByStride(p.size, p.stride, inverse) : p.size / p.stride;
  return ReducedPlane{McPlane{p.data, p.stride, static_cast<ptrdiff_t>(rows)}, inverse};
}

// Arguments as FetchMcSource's; inverseStride is 1.0 / plane.stride.
inline McSource FetchReducedSource(const McPlane& plane, double inverseStride, int64_t offset, bool fieldRows,
                                   int width, int rows, int unit, int halfCase, uint8_t* scratch) {
  return FetchMcSourceFast(plane, inverseStride, offset, fieldRows, width, rows, unit, halfCase, scratch);
}

}  // namespace orv
