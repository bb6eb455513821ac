// Where a prediction reads its reference samples.
//
// A prediction names its reference area by one byte offset into the plane,
// read as line offset / stride and byte column offset % stride. That is the
// area's true place for every vector the prediction handlers pass on: they
// keep each block inside the plane's lines horizontally (a conforming vector
// may move a block by up to the picture's whole width, so nothing here could
// tell a long move from one that left the picture at the other edge), and
// bound how far a damaged stream's vector may leave it vertically. When the
// whole footprint of the read (the block, plus one row for a vertical half
// and one sample for a horizontal half) lies inside the plane, the answer is
// the plane itself (the fast path that every conforming stream takes).
// Otherwise the footprint is copied into the caller's scratch area with every
// coordinate clamped to the plane, the picture's edge samples repeated
// outward (rows above or below it; samples past the right end of a line), and
// the prediction reads the copy. Either way the same kernels run, so the
// rounding does not change, and nothing outside the plane is ever read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// A reference plane as it lies in memory: stride bytes per line, rows lines.
struct McPlane {
  const uint8_t* data;
  ptrdiff_t stride;
  ptrdiff_t rows;
};

// A reference area to predict from: its first sample and its row step.
struct McSource {
  const uint8_t* p;
  ptrdiff_t step;
};

// Scratch of one edge-extended footprint: up to 17 rows of up to 34 bytes.
inline constexpr ptrdiff_t kMcScratchStep = 48;
inline constexpr int kMcScratchRows = 17;
inline constexpr size_t kMcScratchBytes = kMcScratchStep * kMcScratchRows;

// The reference area of one prediction.
//   offset      byte offset of the area's first sample from plane.data, made
//               as the prediction formulas make it (may lie outside the plane)
//   fieldRows   rows are field rows (2 x stride apart, parity from offset's
//               line) rather than lines
//   width       bytes per row of the block (16 or 32)
//   rows        rows of the block
//   unit        1 for luma, 2 for interleaved CbCr (horizontal tap distance;
//               clamping keeps a byte's component)
//   halfCase    the half-sample case, which widens the footprint
McSource FetchMcSource(const McPlane& plane, int64_t offset, bool fieldRows, int width, int rows, int unit,
                       int halfCase, uint8_t* scratch);

// floor(t / stride) for 0 <= t <= INT32_MAX without a division: the
// reciprocal's rounding leaves the quotient at most one off, and the
// remainder tells which way.
inline int64_t DivideByStride(int64_t t, int64_t stride, double inverseStride) {
  int64_t q = static_cast<int64_t>(static_cast<double>(t) * inverseStride);
  const int64_t r = t - q * stride;
  if (r < 0)
    --q;
  else if (r >= stride)
    ++q;
  return q;
}

// The same test done inline for the common case of an area inside the plane;
// anything else goes to FetchMcSource. inverseStride is 1.0 / plane.stride.
inline McSource FetchMcSourceFast(const McPlane& plane, double inverseStride, int64_t offset, bool fieldRows,
                                  int width, int rows, int unit, int halfCase, uint8_t* scratch) {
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
  return FetchMcSource(plane, offset, fieldRows, width, rows, unit, halfCase, scratch);
}

}  // namespace orv
