// Where a prediction reads its reference samples.
//
// Motion vectors come from the stream and nothing bounds them: a damaged
// stream can point anywhere. Before a prediction reads a reference area the
// caller asks FetchMcSource for it. When the whole footprint of the read (the
// block, plus one row for a vertical half and one sample for a horizontal
// half) lies inside the plane, the answer is the plane itself (the fast path
// that every conforming stream takes). Otherwise the footprint is copied into
// the caller's scratch area with every coordinate clamped to the plane, the
// picture's edge samples repeated outward, and the prediction reads the copy.
// Either way the same kernels run, so the rounding does not change.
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
//               as the prediction formulas make it (may be anywhere)
//   column      the destination macroblock's byte column in its plane; the
//               horizontal part of offset is taken as the displacement
//               nearest to it, so a vector that leaves the picture at the left
//               or right edge is extended at that edge rather than wrapped
//   fieldRows   rows are field rows (2 x stride apart, parity from offset's
//               line) rather than lines
//   width       bytes per row of the block (16 or 32)
//   rows        rows of the block
//   unit        1 for luma, 2 for interleaved CbCr (horizontal tap distance;
//               clamping keeps a byte's component)
//   halfCase    the half-sample case, which widens the footprint
McSource FetchMcSource(const McPlane& plane, int64_t offset, int64_t column, bool fieldRows, int width, int rows,
                       int unit, int halfCase, uint8_t* scratch);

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
inline McSource FetchMcSourceFast(const McPlane& plane, double inverseStride, int64_t offset, int64_t column,
                                  bool fieldRows, int width, int rows, int unit, int halfCase, uint8_t* scratch) {
  const int64_t stride = plane.stride;
  const int64_t t = offset - column + stride / 2;
  if (t >= 0 && t <= INT32_MAX) {
    // line: the line of the area's first sample; x its byte column, within
    // half a line of the macroblock's column.
    const int64_t line = DivideByStride(t, stride, inverseStride);
    const int64_t x = offset - line * stride;
    const int64_t footWidth = width + ((halfCase & 2) ? unit : 0);
    const int64_t lastLine = line + (fieldRows ? 2 : 1) * (rows - 1 + (halfCase & 1));
    if (x >= 0 && x + footWidth <= stride && lastLine < plane.rows) {
      return McSource{plane.data + offset, static_cast<ptrdiff_t>(fieldRows ? 2 * stride : stride)};
    }
  }
  return FetchMcSource(plane, offset, column, fieldRows, width, rows, unit, halfCase, scratch);
}

}  // namespace orv
