// Footprint test and edge-extended copy of reference areas.
#include "recon/mc_source.h"

#include <cstring>

namespace orv {
namespace {

// Floor division by a positive divisor.
inline int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

McSource FetchMcSource(const McPlane& plane, int64_t offset, bool fieldRows, int width, int rows, int unit,
                       int halfCase, uint8_t* scratch) {
  const int64_t stride = plane.stride;
  // The area's line and byte column (0 <= x < stride), the offset read from
  // the plane's origin.
  const int64_t line = FloorDiv(offset, stride);
  const int64_t x = offset - line * stride;

  // Rows of the sub-plane the block walks: every line, or the lines of one field.
  const int64_t parity = fieldRows ? (line & 1) : 0;
  const int64_t step = fieldRows ? 2 * stride : stride;
  const int64_t subRows = fieldRows ? (plane.rows - parity + 1) / 2 : plane.rows;
  const int64_t y = fieldRows ? (line - parity) / 2 : line;

  const int64_t footWidth = width + ((halfCase & 2) ? unit : 0);
  const int64_t footRows = rows + (halfCase & 1);
  const bool rowInside = x + footWidth <= stride;
  if (rowInside && y >= 0 && y + footRows <= subRows) {
    return McSource{plane.data + offset, static_cast<ptrdiff_t>(step)};
  }

  const uint8_t* base = plane.data + parity * stride;
  for (int64_t i = 0; i < footRows; ++i) {
    const uint8_t* srcRow = base + Clamp(y + i, 0, subRows - 1) * step;
    uint8_t* out = scratch + i * kMcScratchStep;
    if (rowInside) {
      std::memcpy(out, srcRow + x, static_cast<size_t>(footWidth));
      continue;
    }
    for (int64_t j = 0; j < footWidth; ++j) {
      const int64_t xx = x + j;
      int64_t at;
      if (unit == 1) {
        at = Clamp(xx, 0, stride - 1);
      } else {
        // Clamp the sample pair, keep the component (Cb even, Cr odd).
        at = 2 * Clamp(FloorDiv(xx, 2), 0, stride / 2 - 1) + (xx & 1);
      }
      out[j] = srcRow[at];
    }
  }
  return McSource{scratch, kMcScratchStep};
}

}  // namespace orv
