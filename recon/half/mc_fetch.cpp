// Footprint test and edge-extended copy of half-scale reference areas.
#include "recon/half/mc_fetch.h"

#include <cstring>

namespace orv {
namespace {

// Rounds down for positive b, where plain division truncates: -1 by 2 gives -1, not 0.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

McSource FetchHalfSource(const McPlane& plane, double inverseStride, int64_t offset, int64_t column, bool fieldRows,
                         int footWidth, int footRows, int unit, uint8_t* scratch) {
  const int64_t stride = plane.stride;
  const int64_t t = offset - column + stride / 2;
  const int64_t line = (t >= 0 && t <= INT32_MAX) ? DivideByStride(t, stride, inverseStride) : FloorDiv(t, stride);
  const int64_t x = offset - line * stride;
  // For line -1 this is 1, so line - parity stays even and y is exactly -1.
  const int64_t parity = fieldRows ? (line & 1) : 0;
  const int64_t step = fieldRows ? 2 * stride : stride;
  // With 5 rows, parity 0 has 3 field rows and parity 1 has 2.
  const int64_t subRows = fieldRows ? (plane.rows - parity + 1) / 2 : plane.rows;
  const int64_t y = fieldRows ? (line - parity) / 2 : line;
  if (x >= 0 && y >= 0 && x + footWidth <= stride && y + footRows <= subRows) {
    return McSource{plane.data + offset, static_cast<ptrdiff_t>(step)};
  }

  const uint8_t* base = plane.data + parity * stride;
  const bool rowInside = x >= 0 && x + footWidth <= stride;
  for (int64_t i = 0; i < footRows; ++i) {
    const uint8_t* srcRow = base + Clamp(y + i, 0, subRows - 1) * step;
    uint8_t* out = scratch + i * kHalfScratchStep;
    if (rowInside) {
      std::memcpy(out, srcRow + x, static_cast<size_t>(footWidth));
      continue;
    }
    for (int64_t j = 0; j < footWidth; ++j) {
      const int64_t xx = x + j;
      // Pairs clamp by pair index and keep the low bit: xx = -3 reads byte 1, never byte 0 of the
      // other component.
      out[j] = srcRow[unit == 1 ? Clamp(xx, 0, stride - 1) : 2 * Clamp(FloorDiv(xx, 2), 0, stride / 2 - 1) + (xx & 1)];
    }
  }
  return McSource{scratch, kHalfScratchStep};
}

}  // namespace orv
