// The common body of the full-scale prediction wrappers.
#include "recon/full/mc_block.h"

namespace orv {
namespace {

// Residual offset of block row r.
inline ptrdiff_t ResidualRow(const McShape& s, int r) {
  if (s.lowerHalfJump != 0 && r >= s.rows / 2) return s.lowerHalfJump + ptrdiff_t{r - s.rows / 2} * s.resRowStep;
  return ptrdiff_t{r} * s.resRowStep;
}

// Runs rows [r0, r1) of the block, which must not cross a residual jump.
__attribute__((always_inline)) inline void RunSegment(const McKernelTable& k, const McShape& s, McSource sa, int caseA,
                                                      const McSource* sb, int caseB, int firstRow, int r0, int r1,
                                                      const McTarget& t, const int16_t* residual) {
  const ptrdiff_t resRow = ResidualRow(s, r0);
  for (int j = 0; j < s.columns; ++j) {
    const int16_t* ra = residual + s.resA + j * s.resColumnStep + resRow;
    const int16_t* rb = residual + s.resB + j * s.resColumnStep + resRow;
    uint8_t* dst = t.dst + ptrdiff_t{r0} * t.step + 16 * j;
    const uint8_t* pa = sa.p + ptrdiff_t{r0 - firstRow} * sa.step + 16 * j;
    if (sb == nullptr) {
      k.put[s.layout][caseA](pa, sa.step, dst, t.step, ra, rb, s.resRowStep, r1 - r0);
    } else {
      const uint8_t* pb = sb->p + ptrdiff_t{r0 - firstRow} * sb->step + 16 * j;
      PutBidirColumn(k, s.layout, pa, sa.step, caseA, pb, sb->step, caseB, dst, t.step, ra, rb, s.resRowStep, r1 - r0);
    }
  }
}

// Asks for the cache lines that the macroblocks a few places to the right
// will read and write: the next 64 bytes of every row of both reference
// areas and of the destination. A 64-byte line holds the rows of four
// macroblocks, so without this every fourth macroblock waits for all of its
// rows from memory at once; with it, the lines arrive while the macroblocks
// before it are being built. A prefetch never faults, so addresses past the
// plane are harmless.
__attribute__((always_inline)) inline void PrefetchAhead(const McSource& sa, const McSource* sb, int rows,
                                                         const McTarget& t) {
  constexpr ptrdiff_t kAhead = 64;
  for (int r = 0; r <= rows; ++r) {
    __builtin_prefetch(sa.p + r * sa.step + kAhead);
    __builtin_prefetch(t.dst + r * t.step + kAhead, 1);
  }
  if (sb != nullptr) {
    for (int r = 0; r <= rows; ++r) __builtin_prefetch(sb->p + r * sb->step + kAhead);
  }
}

}  // namespace

void PredictMcRows(const McKernelTable& k, const McShape& shape, const McPred& a, const McPred* b, bool fieldRows,
                   int rowBegin, int rowEnd, const McTarget& target, const int16_t* residual) {
  const int unit = shape.layout == kMcChromaLayout ? 2 : 1;
  const int width = 16 * shape.columns;
  const int rows = rowEnd - rowBegin;
  // Scratch for edge-extended footprints; untouched on the fast path.
  alignas(16) uint8_t scratchA[kMcScratchBytes];
  alignas(16) uint8_t scratchB[kMcScratchBytes];

  // The reciprocal serves every plane of the stride it was made for.
  const double inverseA = a.plane.stride == target.stride ? target.inverseStride : 1.0 / a.plane.stride;
  const int64_t rowBytesA = (fieldRows ? 2 : 1) * a.plane.stride;
  const McSource sa = FetchMcSourceFast(a.plane, inverseA, a.offset + rowBegin * rowBytesA, fieldRows, width, rows,
                                        unit, a.halfCase, scratchA);
  McSource sbStore{};
  const McSource* sb = nullptr;
  int caseB = 0;
  if (b != nullptr) {
    const double inverseB = b->plane.stride == target.stride ? target.inverseStride : 1.0 / b->plane.stride;
    const int64_t rowBytesB = (fieldRows ? 2 : 1) * b->plane.stride;
    sbStore = FetchMcSourceFast(b->plane, inverseB, b->offset + rowBegin * rowBytesB, fieldRows, width, rows, unit,
                                b->halfCase, scratchB);
    sb = &sbStore;
    caseB = b->halfCase;
  }

  PrefetchAhead(sa, sb, rows, target);

  const int half = shape.rows / 2;
  if (shape.lowerHalfJump != 0 && rowBegin < half && rowEnd > half) {
    RunSegment(k, shape, sa, a.halfCase, sb, caseB, rowBegin, rowBegin, half, target, residual);
    RunSegment(k, shape, sa, a.halfCase, sb, caseB, rowBegin, half, rowEnd, target, residual);
  } else {
    RunSegment(k, shape, sa, a.halfCase, sb, caseB, rowBegin, rowBegin, rowEnd, target, residual);
  }
}

void AddZeroMvRows(const McKernelTable& k, const McShape& shape, const uint8_t* source, ptrdiff_t sourceStep,
                   const McTarget& target, const int16_t* residual) {
  const McSource s{source, sourceStep};
  const int half = shape.rows / 2;
  if (shape.lowerHalfJump != 0) {
    RunSegment(k, shape, s, 0, nullptr, 0, 0, 0, half, target, residual);
    RunSegment(k, shape, s, 0, nullptr, 0, 0, half, shape.rows, target, residual);
  } else {
    RunSegment(k, shape, s, 0, nullptr, 0, 0, 0, shape.rows, target, residual);
  }
}

}  // namespace orv
