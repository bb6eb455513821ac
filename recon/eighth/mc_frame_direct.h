// The eighth scale's part of the direct frame-picture path
// (recon/mc_frame_direct_family.h, which places every prediction and tests
// its footprint), every chroma format: the block sizes, the frame-picture
// residual maps, and the one-group sample kernel of eighth_mc_kernels.h
// (its SSE2 twin for the blocks two bytes wide).
//
// The eighth picture is progressive: a vector v (half samples of the
// full-size picture) moves a block by v >> 4 samples with fraction v & 15
// (frame vectors vertically likewise, in rows); a field vector moves it by
// v >> 3 rows, sampled at the phase select + 2 x (v & 7), and a field-
// predicted macroblock's two field vectors (per direction) contribute to
// every row, all its predictions rounded once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/eighth/eighth_mc_components.h"
#include "recon/eighth/eighth_mc_kernels.h"
#include "recon/eighth/eighth_mc_kernels_sse2.h"
#include "recon/mc_frame_direct_family.h"

namespace orv::edirect {

// The blocks of a frame-picture macroblock: the general path's components
// (eighth_mc_components.h), their frame rows and frame residual maps.
constexpr direct::Block DirectBlockOf(const emc::Component& k) {
  return direct::Block{k.cols * (k.chroma ? 2 : 1), k.frameRows, k.chroma ? 2 : 1};
}

struct EighthDirect {
  static constexpr int kShift = 3;
  static constexpr bool kFramePhase = false;
  static constexpr bool kInterlacedRows = false;
  template <int Format>
  static constexpr bool kTakes = true;

  static constexpr direct::Block kLuma = DirectBlockOf(emc::kLuma);
  template <int Format>
  static constexpr direct::Block kChroma = DirectBlockOf(emc::ChromaOf<Format>());

  // The kernel takes the fractions apart: fx in the low 4 bits.
  static constexpr int Case(int fx, int fy) { return fx + 16 * fy; }

  // The kernel is chosen at compile time.
  struct Kernels {};
  __attribute__((always_inline)) static const Kernels& ActiveKernels(const SliceContext*) {
    static constexpr Kernels k{};
    return k;
  }

  // Every block is one row group: Count predictions (1 or 2 for frame
  // vectors, 2 or 4 for field vectors) rounded once, the residual added,
  // the samples replaced (a frame picture writes both fields at once).
  template <int Format, bool Chroma, bool FieldPart, int Count>
  __attribute__((always_inline)) static void Run(const Kernels&, const direct::Pred* p, ptrdiff_t srcStep,
                                                 uint8_t* dst, ptrdiff_t dstStep, int16_t* residual, int) {
    constexpr const emc::Component& K = Chroma ? emc::ChromaOf<Format>() : emc::kLuma;
    constexpr int kUnit = K.chroma ? 2 : 1;
    if constexpr (K.cols * kUnit == 2) {
      // Two bytes a row, the residual of row r at base + 2 r (+ 1 for the
      // second sample or Cr).
      static_assert((K.chroma ? K.frame.comp : K.frame.col) == 1 && (K.frameRows == 1 || K.frame.rowOdd == 2));
      const uint8_t* src[Count];
      int fractions[Count];
      for (int i = 0; i < Count; ++i) {
        src[i] = p[i].src;
        fractions[i] = p[i].kase;
      }
      // The kernel reads every source before it stores; the references are
      // never the picture being decoded (the dispatch leaves such a
      // reference out), so that equals storing as it goes.
      emc::PredictTwoByteRowsSse2<Count, kUnit, K.frameRows>(src, fractions, srcStep, dst, dstStep, residual, K.frame);
    } else {
      emc::Term terms[Count];
      for (int i = 0; i < Count; ++i) terms[i] = emc::Term{p[i].src, srcStep, p[i].kase & 15, p[i].kase >> 4};
      emc::PredictOneGroup<Count, K.cols, kUnit, kUnit, K.chroma, emc::Rule::Replace>(terms, dst, dstStep, residual,
                                                                                       K.frame, K.frameRows);
    }
  }
};

// Predicts the macroblock on the direct path if it can; false: nothing was
// written, take the general path.
template <int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  return direct::PredictFrameDirect<EighthDirect, Format, Dir>(c);
}

}  // namespace orv::edirect
