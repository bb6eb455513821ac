// The quarter scale's part of the direct frame-picture path
// (recon/mc_frame_direct_family.h, which places every prediction and tests
// its footprint), every chroma format: the block sizes, the lines a frame
// phase reads, and the row kernels of quarter_mc_kernels_sse2.h over the
// blocks of quarter_mc_components.h.
//
// In the reduced picture a vector v (half samples of the full-size picture)
// moves a block by v >> 3 samples with fraction v & 7 (horizontally, and
// vertically in field rows for field vectors); a frame vector moves it by
// v >> 4 line pairs with phase v & 15. Chroma moves by pairs (2 bytes each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_frame_direct_family.h"
#include "recon/quarter/quarter_mc_components.h"
#include "recon/quarter/quarter_mc_kernels.h"
#include "recon/quarter/quarter_mc_kernels_sse2.h"

namespace orv::qdirect {

// By phase: a frame-phase block reads only the source rows that carry
// weight (SpanOf), from span.first lines below its first line to
// span.first + span.count - 2 lines past its last.
constexpr std::array<direct::PhaseSpan, 16> MakePhaseSpans() {
  std::array<direct::PhaseSpan, 16> t{};
  for (int fy = 0; fy < 16; ++fy) {
    const qmc::RowSpan s = qmc::SpanOf(fy);
    t[fy] = direct::PhaseSpan{s.first, s.first + s.count - 2};
  }
  return t;
}
inline constexpr std::array<direct::PhaseSpan, 16> kPhaseSpans = MakePhaseSpans();

constexpr direct::Block DirectBlockOf(const qmc::Component& k) {
  return direct::Block{k.cols * (k.chroma ? 2 : 1), k.frameRows, k.chroma ? 2 : 1};
}

struct QuarterDirect {
  static constexpr int kShift = 2;
  static constexpr bool kFramePhase = true;
  static constexpr bool kInterlacedRows = true;
  template <int Format>
  static constexpr bool kTakes = true;

  __attribute__((always_inline)) static direct::PhaseSpan FramePhaseSpan(int phase) { return kPhaseSpans[phase]; }

  static constexpr direct::Block kLuma = DirectBlockOf(qmc::kLuma);
  template <int Format>
  static constexpr direct::Block kChroma = DirectBlockOf(qmc::ChromaOf<Format>());

  // The kernels take the fractions apart: fx in the low 3 bits.
  static constexpr int Case(int fx, int fy) { return fx + 8 * fy; }

  // The kernels are chosen at compile time (SSE2, the x86-64 baseline).
  struct Kernels {};
  __attribute__((always_inline)) static const Kernels& ActiveKernels(const SliceContext*) {
    static constexpr Kernels k{};
    return k;
  }

  // One prediction puts; two are averaged. The residual of a field part
  // starts 2 values on (rows 0, 2 or 1, 3 of the block).
  template <int Format, bool Chroma, bool FieldPart, int PerPart>
  __attribute__((always_inline)) static void Run(const Kernels&, const direct::Pred* p, ptrdiff_t srcStep,
                                                 uint8_t* dst, ptrdiff_t dstStep, int16_t* residual, int part) {
    constexpr const qmc::Component& K = Chroma ? qmc::ChromaOf<Format>() : qmc::kLuma;
    constexpr int kUnit = K.chroma ? 2 : 1;
    int16_t* res = residual + K.resBase + 2 * part;
    // The whole block in one call. It reads every source before it stores;
    // the references are never the picture being decoded (the dispatch
    // leaves such a reference out), so that equals storing as it goes.
    const uint8_t* src[PerPart];
    int fx[PerPart], fy[PerPart];
    for (int i = 0; i < PerPart; ++i) {
      src[i] = p[i].src;
      fx[i] = p[i].kase & 7;
      fy[i] = p[i].kase >> 3;
    }
    if constexpr (FieldPart) {
      qmc::FieldRowsBlockSse2<PerPart, K.cols, kUnit, kUnit, K.frameRows / 2>(src, fx, fy, srcStep, dst, dstStep, res,
                                                                              K.frameField);
    } else {
      qmc::FrameRowsBlockSse2<PerPart, K.cols, kUnit, kUnit, K.frameRows / 2>(src, fx, fy, srcStep, dst, dstStep, res,
                                                                              K.frame);
    }
  }
};

// Predicts the macroblock on the direct path if it can; false: nothing was
// written, take the general path.
template <int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  return direct::PredictFrameDirect<QuarterDirect, Format, Dir>(c);
}

}  // namespace orv::qdirect
