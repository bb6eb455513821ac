// The full scale's part of the direct frame-picture path
// (recon/mc_frame_direct_family.h, which places every prediction and tests
// its footprint): the block shapes, the column kernels over shapes known at
// compile time, and the prefetches that keep them fed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/mc_components.h"
#include "recon/full/mc_kernels.h"
#include "recon/reconstruct_positions.h"
#include "recon/mc_frame_direct_family.h"
#include "recon/predict_family.h"

namespace orv::mcdirect {

// Asks for the cache lines the macroblocks a few places to the right will
// read or write: 64 bytes on in each of the first `Lines` rows of an area. A
// 64-byte line holds the rows of four macroblocks, so without this every
// fourth macroblock waits for all of its rows from memory at once. A
// prefetch never faults.
//
// Written four rows per pointer step, each prefetch one instruction
// addressing q, q + step, q + 2 step or q + 3 step (left to itself the
// compiler turns the rows into a chain of pointer additions, an instruction
// more per row). The write hint is asked for as a plain prefetch, which is
// what the compiler emits for it on this target anyway.
template <int Lines, int Rw>
__attribute__((always_inline)) inline void PrefetchRows(const uint8_t* p, ptrdiff_t step) {
  static_cast<void>(Rw);
  const uint8_t* q = p + 64;
  const ptrdiff_t step3 = 3 * step;
  int r = 0;
  for (; r + 4 <= Lines; r += 4, q += 4 * step) {
    asm("prefetcht0 (%0)\n\tprefetcht0 (%0,%1,1)\n\tprefetcht0 (%0,%1,2)\n\tprefetcht0 (%0,%2,1)"
        :
        : "r"(q), "r"(step), "r"(step3));
  }
  for (; r < Lines; ++r, q += step) __builtin_prefetch(q);
}

// The destination's rows (one row less than a reference area, which may need
// the row below). Macroblocks are written left to right 16 bytes apart, so
// the one to the left asked for the same lines unless this one starts in the
// first 16 bytes of a line. (A reference area's lines depend on its vector,
// so every area asks.)
template <int Rows>
__attribute__((always_inline)) inline void PrefetchDestination(uint8_t* p, ptrdiff_t step) {
  if ((reinterpret_cast<uintptr_t>(p) & 63) >= 16) return;
  PrefetchRows<Rows, 1>(p, step);
}

// One block of component K (frame prediction or one field of the macroblock)
// from one or two predictions, with its residual. Fixed >= 0 names the
// fixed-shape kernels of S (sources and destination then share the step).
template <McShape S, int Fixed>
__attribute__((always_inline)) inline void RunBlock(const McKernelTable& k, const uint8_t* a, int caseA,
                                                    const uint8_t* b, int caseB, ptrdiff_t srcStep, uint8_t* dst,
                                                    ptrdiff_t dstStep, const int16_t* residual) {
  PrefetchRows<S.rows + 1, 0>(a, srcStep);
  PrefetchDestination<S.rows>(dst, dstStep);
  if (b != nullptr) PrefetchRows<S.rows + 1, 0>(b, srcStep);
  if constexpr (Fixed >= 0) {
    constexpr McFixedShapeInfo i = kMcFixedShapeInfo[Fixed];
    static_assert(S.columns == 1 && S.layout == i.layout && S.rows == i.rows && S.resRowStep == i.resRowStep &&
                  S.resB - S.resA == i.resBDelta && S.lowerHalfJump == 0);
    if (b == nullptr) {
      k.putFixed[Fixed][caseA](a, srcStep, dst, residual + S.resA);
    } else {
      PutBidirFixed(k, Fixed, a, caseA, b, caseB, srcStep, dst, residual + S.resA);
    }
    return;
  }
  for (int j = 0; j < S.columns; ++j) {
    const int16_t* ra = residual + S.resA + j * S.resColumnStep;
    const int16_t* rb = residual + S.resB + j * S.resColumnStep;
    if (b == nullptr) {
      k.put[S.layout][caseA](a + 16 * j, srcStep, dst + 16 * j, dstStep, ra, rb, S.resRowStep, S.rows);
    } else {
      PutBidirColumn(k, S.layout, a + 16 * j, srcStep, caseA, b + 16 * j, srcStep, caseB, dst + 16 * j, dstStep, ra,
                     rb, S.resRowStep, S.rows);
    }
  }
}

// The full scale's parameters of the direct path family
// (recon/mc_frame_direct_family.h): frame rows are the picture's lines, one
// half-sample case per prediction.
constexpr direct::Block DirectBlockOf(const McComponent& m) {
  return direct::Block{16 * m.frame.columns, m.frame.rows, m.chroma ? 2 : 1};
}

struct FullDirect {
  static constexpr int kShift = 0;
  static constexpr bool kFramePhase = false;
  static constexpr bool kInterlacedRows = true;
  template <int Format>
  static constexpr bool kTakes = true;

  static constexpr direct::Block kLuma = DirectBlockOf(kLumaMc);
  template <int Format>
  static constexpr direct::Block kChroma = DirectBlockOf(ChromaMcOf<Format>());

  // The half-sample case: 2 x horizontal + vertical.
  static constexpr int Case(int fx, int fy) { return 2 * fx + fy; }

  using Kernels = McKernelTable;
  __attribute__((always_inline)) static const Kernels& ActiveKernels(const SliceContext* c) { return *c->mcKernels; }

  // The shapes of recon/full/mc_components.h; a field part's residual starts
  // 8 values on. 4:2:0 chroma has kernels of its own shape; 4:2:2 and 4:4:4
  // chroma take the general ones.
  template <int Format, bool Chroma, bool FieldPart, int PerPart>
  __attribute__((always_inline)) static void Run(const Kernels& k, const direct::Pred* p, ptrdiff_t srcStep,
                                                 uint8_t* dst, ptrdiff_t dstStep, const int16_t* residual,
                                                 int part) {
    constexpr const McComponent& m = Chroma ? ChromaMcOf<Format>() : kLumaMc;
    constexpr McShape kShape = FieldPart ? m.frameField : m.frame;
    constexpr int kFixed = !Chroma ? (FieldPart ? kMcLumaFrameField : kMcLumaFrame)
                                   : (Format != 1 ? -1 : (FieldPart ? kMcChroma420FrameField : kMcChroma420Frame));
    const uint8_t* b = nullptr;
    int caseB = 0;
    if constexpr (PerPart == 2) {
      b = p[1].src;
      caseB = p[1].kase;
    }
    RunBlock<kShape, kFixed>(k, p[0].src, p[0].kase, b, caseB, srcStep, dst, dstStep,
                             residual + 8 * part);
  }
};

// Predicts the macroblock on the direct path if it can; false: nothing was
// written, take the general path.
template <int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  return direct::PredictFrameDirect<FullDirect, Format, Dir>(c);
}

}  // namespace orv::mcdirect
