// Row kernels of full-scale motion compensation.
//
// Every prediction of the full scale, luma or chroma, put or bidirectional,
// frame or field, comes down to one operation: predict a column 16 bytes wide
// and `rows` rows high from one or two reference areas at one half-sample
// position each, add the signed 16-bit residual, clamp to 0..255 and store.
// The block shapes of the prediction kinds are a few calls of these column
// kernels (luma_mc.cpp, chroma_mc.cpp); only the layout of the 16 bytes
// differs between luma and chroma:
//
//   luma    the horizontal neighbour is the next byte; output byte k takes its
//           residual from resA[k] (k < 8) or resB[k - 8] (two 8-wide blocks)
//   chroma  Cb and Cr alternate byte by byte, so the horizontal neighbour of
//           the same component is 2 bytes on; byte 2k takes resA[k] (Cb) and
//           byte 2k + 1 takes resB[k] (Cr)
//
// Row r of the column reads src + r * srcStep (and the row below, for a
// vertical half), writes dst + r * dstStep and takes its residual from
// resA + r * resStep and resB + r * resStep. Source and destination steps are
// separate so that an edge-extended copy of a reference area can be predicted
// from with the same kernel.
//
// Half-sample case: 2 x (horizontal half) + (vertical half); 0 whole sample,
// 1 vertical half, 2 horizontal half, 3 both. Put prediction is
// a, (a + c + 1) >> 1, (a + b + 1) >> 1, (a + b + c + d + 2) >> 2.
// Bidirectional prediction (also dual-prime) is rounded once over the taps
// of both predictions: with nA, nB the tap counts and N the larger,
// (sumA x N / nA + sumB x N / nB + N) >> log2(2N).
//
// The table is filled once (portable, SSE2, AVX2 by CPU) and chosen for a
// picture's predictions once per picture; all variants give byte-identical
// results.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orv {

enum McLayout : int { kMcLumaLayout = 0, kMcChromaLayout = 1 };

// Rows must be even (all shapes use 4, 8 or 16 rows).
using McPutColumnFn = void (*)(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep,
                               const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows);
using McBidirColumnFn = void (*)(const uint8_t* srcA, ptrdiff_t srcStepA, const uint8_t* srcB, ptrdiff_t srcStepB,
                                 uint8_t* dst, ptrdiff_t dstStep, const int16_t* resA, const int16_t* resB,
                                 ptrdiff_t resStep, int rows);

// The block shapes of the frame-picture direct path in 4:2:0, where nearly
// every predicted macroblock goes: rows and residual layout are known at
// compile time, so these kernels run their rows unrolled with the residual at
// constant offsets. resB lies resBDelta values after resA.
enum McFixedShape : int {
  kMcLumaFrame = 0,           // 16 rows, residual rows 8 apart, resB = resA + 128
  kMcLumaFrameField = 1,      // 8 rows of one field, residual rows 16 apart
  kMcChroma420Frame = 2,      // 8 rows, Cb at resA, Cr 64 on
  kMcChroma420FrameField = 3  // 4 rows of one field
};
inline constexpr int kMcFixedShapes = 4;

struct McFixedShapeInfo {
  int layout, rows, resRowStep, resBDelta;
};
inline constexpr McFixedShapeInfo kMcFixedShapeInfo[kMcFixedShapes] = {
    {kMcLumaLayout, 16, 8, 128}, {kMcLumaLayout, 8, 16, 128}, {kMcChromaLayout, 8, 8, 64}, {kMcChromaLayout, 4, 16, 64}};

// A fixed-shape column: the source(s) and the destination share one row step
// (the direct path reads the references in place, with the picture's stride).
using McPutFixedFn = void (*)(const uint8_t* src, ptrdiff_t step, uint8_t* dst, const int16_t* res);
using McBidirFixedFn = void (*)(const uint8_t* srcA, const uint8_t* srcB, ptrdiff_t step, uint8_t* dst,
                                const int16_t* res);

struct McKernelTable {
  const char* name;
  McPutColumnFn put[2][4];  // [layout][case]
  // [layout][larger case][smaller case]; only entries with larger >= smaller
  // are filled, callers order the two predictions (the formula is symmetric).
  McBidirColumnFn bidir[2][4][4];
  // The same operations over the fixed shapes: [shape][case] and
  // [shape][larger case][smaller case].
  McPutFixedFn putFixed[kMcFixedShapes][4];
  McBidirFixedFn bidirFixed[kMcFixedShapes][4][4];
};

const McKernelTable& McKernelsPortable();
const McKernelTable& McKernelsSse2();
// NULL when the processor lacks AVX2.
const McKernelTable* McKernelsAvx2();
// The AVX2 table itself, for McKernelsAvx2 alone: it must not be used before
// that check.
extern const McKernelTable kMcKernelsAvx2;

namespace mc_detail {
// The table in use: NULL until the first use chooses one for this processor.
// Constant-initialised, so that a use during another file's static
// initialisation still finds a valid state.
extern std::atomic<const McKernelTable*> activeKernels;
const McKernelTable& ChooseActiveKernels();
}  // namespace mc_detail

// The table chosen for this processor (or pinned by OverrideMcKernels).
// Chosen on first use; afterwards one load. The prediction wrappers do not
// call it: they read the table the dispatch took into the worker context for
// the picture (engine/picture_kernels.h).
inline const McKernelTable& ActiveMcKernels() {
  const McKernelTable* t = mc_detail::activeKernels.load(std::memory_order_relaxed);
  return t != nullptr ? *t : mc_detail::ChooseActiveKernels();
}
// Tests and benchmarks may pin a table; NULL returns to the processor's choice.
// Not for use while pictures are being decoded.
void OverrideMcKernels(const McKernelTable* table);

// A bidirectional column with the two predictions in any order.
__attribute__((always_inline)) inline void PutBidirColumn(const McKernelTable& k, int layout, const uint8_t* srcA, ptrdiff_t stepA, int caseA,
                           const uint8_t* srcB, ptrdiff_t stepB, int caseB, uint8_t* dst, ptrdiff_t dstStep,
                           const int16_t* resA, const int16_t* resB, ptrdiff_t resStep, int rows) {
  if (caseB > caseA) {
    k.bidir[layout][caseB][caseA](srcB, stepB, srcA, stepA, dst, dstStep, resA, resB, resStep, rows);
  } else {
    k.bidir[layout][caseA][caseB](srcA, stepA, srcB, stepB, dst, dstStep, resA, resB, resStep, rows);
  }
}

// A fixed-shape bidirectional column with the two predictions in any order.
__attribute__((always_inline)) inline void PutBidirFixed(const McKernelTable& k, int shape, const uint8_t* srcA,
                                                         int caseA, const uint8_t* srcB, int caseB, ptrdiff_t step,
                                                         uint8_t* dst, const int16_t* res) {
  if (caseB > caseA) {
    k.bidirFixed[shape][caseB][caseA](srcB, srcA, step, dst, res);
  } else {
    k.bidirFixed[shape][caseA][caseB](srcA, srcB, step, dst, res);
  }
}

}  // namespace orv
