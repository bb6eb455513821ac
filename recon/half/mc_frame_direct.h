// The half scale's part of the direct frame-picture path
// (recon/mc_frame_direct_family.h, which places every prediction and tests
// its footprint), 4:2:0 only: the block sizes, the footprint of a frame
// phase, and the row kernels of recon/half/mc_kernels.h over block shapes
// known at compile time.
//
// In the reduced picture a vector v (half samples of the full-size picture)
// moves a block by v >> 2 samples with fraction v & 3 (horizontally, and
// vertically in field rows for field vectors); a frame vector moves it by
// v >> 3 line pairs with phase v & 7. Chroma moves by pairs (2 bytes each).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/half/mc_kernels.h"
#include "recon/mc_frame_direct_family.h"

namespace orv::halfdirect {

struct HalfDirect {
  static constexpr int kShift = 1;
  static constexpr bool kFramePhase = true;
  static constexpr bool kInterlacedRows = true;
  template <int Format>
  static constexpr bool kTakes = Format == 1;

  // A frame phase reads from the block's first line to HalfFramePhaseExtraLines
  // lines past its last.
  __attribute__((always_inline)) static direct::PhaseSpan FramePhaseSpan(int phase) {
    return direct::PhaseSpan{0, HalfFramePhaseExtraLines(phase)};
  }

  // 8 lines of 8 luma bytes, 4 lines of 4 CbCr pairs.
  static constexpr direct::Block kLuma{8, 8, 1};
  template <int Format>
  static constexpr direct::Block kChroma{8, 4, 2};

  // The kernels' case: fx + 4 x (field fraction or frame phase).
  static constexpr int Case(int fx, int fy) { return fx + 4 * fy; }

  using Kernels = HalfMcKernelTable;
  __attribute__((always_inline)) static const Kernels& ActiveKernels(const SliceContext* c) { return *c->halfMcKernels; }

  // The residual as the general path lays it out: luma in column order (the
  // right column 32 values on, rows 4 apart, one field's rows 8 apart, the
  // bottom field's 4 values after the top's); 4:2:0 chroma from value 64,
  // Cr 16 values after Cb, rows 4 apart (one field's 8 apart). One
  // prediction puts; two accumulate, then average.
  template <int Format, bool Chroma, bool FieldPart, int PerPart>
  __attribute__((always_inline)) static void Run(const Kernels& k, const direct::Pred* p, ptrdiff_t srcStep,
                                                 uint8_t* dst, ptrdiff_t dstStep, int16_t* residual, int part) {
    constexpr int kLayout = Chroma ? kHalfChromaRows : kHalfLumaRows;
    constexpr int kRows = Chroma ? 2 : 4;
    constexpr ptrdiff_t kResRowStep = FieldPart ? 8 : 4;
    constexpr ptrdiff_t kSplit = Chroma ? 16 : 32;
    int16_t* res = residual + (Chroma ? 64 : 0) + 4 * part;
    const auto kernel = [&](int kind, const direct::Pred& q) {
      if constexpr (FieldPart)
        return k.fieldRow[kind][kLayout][q.kase];
      else
        return k.framePhase[kind][kLayout][q.kase];
    };
    if constexpr (PerPart == 1) {
      kernel(kHalfPut, p[0])(p[0].src, srcStep, dst, dstStep, res, kResRowStep, kSplit, kRows);
    } else {
      kernel(kHalfAccumulate, p[0])(p[0].src, srcStep, nullptr, dstStep, res, kResRowStep, kSplit, kRows);
      kernel(kHalfAverage, p[1])(p[1].src, srcStep, dst, dstStep, res, kResRowStep, kSplit, kRows);
    }
  }
};

// Predicts the macroblock on the direct path if it can (4:2:0 only); false:
// nothing was written, take the general path.
template <int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  return direct::PredictFrameDirect<HalfDirect, Format, Dir>(c);
}

}  // namespace orv::halfdirect
