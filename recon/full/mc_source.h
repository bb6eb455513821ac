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

}  // namespace orv
