// The direct path of the full-scale handlers in frame pictures.
//
// Nearly every predicted macroblock of a frame picture uses frame or field
// vectors whose whole footprint lies inside the references. For those the
// general path (handler state, bounded vectors, byte offsets, wrappers, a
// footprint test that splits each offset back into line and column) does a
// lot of work to arrive at "read the plane in place". Here the handler forms
// each prediction's line, column and half-sample case straight from its
// vector, tests every footprint with a few compares and runs the column
// kernels over block shapes known at compile time.
//
// Anything else (dual-prime, any footprint not wholly inside its plane,
// references whose planes differ in geometry from the current picture's)
// answers false before a byte is written, and the caller takes the general
// path. For the macroblocks taken here the general path would leave every
// vector unchanged (the bounds only ever move a vector whose block leaves the
// plane) and read the plane in place at the same address, so both give the
// same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/mc_components.h"
#include "recon/full/mc_kernels.h"
#include "recon/reconstruct_positions.h"
#include "recon/mc_frame_direct_setup.h"
#include "recon/predict_family.h"

namespace orv::mcdirect {

// One prediction of a block: where its first sample lies and its case.
struct Place {
  int64_t line, col;
  int halfCase;
};

// Frame vector (rows are lines). top, left: the macroblock's first line and
// byte column in the component's plane; unit: bytes per sample.
inline Place FramePlace(int64_t top, int64_t left, int64_t vx, int64_t vy, int unit) {
  return {top + (vy >> 1), left + unit * (vx >> 1), static_cast<int>(2 * (vx & 1) + (vy & 1))};
}

// Field vector of a frame picture (rows are the lines of field `select`; the
// vertical in half rows of that field).
inline Place FieldPlace(int64_t top, int64_t left, int64_t vx, int64_t vy, int select, int unit) {
  return {top + 2 * (vy >> 1) + select, left + unit * (vx >> 1), static_cast<int>(2 * (vx & 1) + (vy & 1))};
}

using direct::Geometry;

// Whether the read of a block of `rows` rows (rowLines lines apart) and
// `width` bytes at `p` lies inside the plane: the block, plus one row for a
// vertical half and one sample for a horizontal half. The last line read
// lies below the plane's rows (size / stride) exactly when (line + 1) x stride
// exceeds its size, so no division is needed.
inline bool Inside(const Place& p, int rows, int rowLines, int width, int unit, const Geometry& g) {
  const int64_t lastLine = p.line + rowLines * (rows - 1 + (p.halfCase & 1));
  const int64_t lastByte = p.col + width + ((p.halfCase & 2) ? unit : 0);
  return (p.line | p.col) >= 0 && lastByte <= g.stride && (lastLine + 1) * g.stride <= g.size;
}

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

// A macroblock's predictions: up to two per field part (one part for frame
// prediction), in the handler's order (per part forward, then backward).
template <int Format, int Dir>
class FrameMacroblock {
 public:
  static constexpr int kPerPart = Dir == family::kBidir ? 2 : 1;
  static constexpr const McComponent& kChroma = ChromaMcOf<Format>();

  // Answers false when the macroblock must take the general path.
  __attribute__((always_inline)) bool Prepare(SliceContext* c) {
    direct::FrameReferences<Dir> r;
    if (!direct::PrepareFrameReferences(c, &r)) return false;
    fieldParts_ = r.fieldParts;
    const Geometry &luma = r.luma, &chroma = r.chroma;
    const VideoFrame* const* refs = r.refs;
    const VideoFrame* cur = c->stream->currentFrame;

    // The macroblock itself lies inside the picture (the slice layer sees
    // to that); checked all the same, it costs two compares.
    const int64_t lumaTop = 8 * int64_t{c->lumaY}, lumaLeft = 8 * int64_t{c->lumaX};
    const int64_t chromaTop = 8 * int64_t{c->chromaY}, chromaLeft = 8 * int64_t{c->chromaX};
    if (!Inside(Place{lumaTop, lumaLeft, 0}, 16, 1, 16, 1, luma) ||
        !Inside(Place{chromaTop, chromaLeft, 0}, kChroma.frame.rows, 1, 16 * kChroma.frame.columns, 2, chroma))
      return false;

    if (!fieldParts_) {
      for (int i = 0; i < kPerPart; ++i) {
        const family::VectorPair v = family::FullPelFrameVector<Format>(c, Direction(i));
        const Place l = FramePlace(lumaTop, lumaLeft, v.x, v.y, 1);
        const Place ch = FramePlace(chromaTop, chromaLeft, v.cx, v.cy, 2);
        if (!Inside(l, kLumaMc.frame.rows, 1, 16, 1, luma) ||
            !Inside(ch, kChroma.frame.rows, 1, 16 * kChroma.frame.columns, 2, chroma))
          return false;
        Set(lumaPred_[0][i], refs[i]->luma.data, l, luma.stride);
        Set(chromaPred_[0][i], refs[i]->chroma.data, ch, chroma.stride);
      }
    } else {
      for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < kPerPart; ++i) {
          const int dir = Direction(i);
          const family::VectorPair v = family::FrameFieldVector<Format>(c, part, dir);
          const int select = Select(c, part, dir);
          const Place l = FieldPlace(lumaTop, lumaLeft, v.x, v.y, select, 1);
          const Place ch = FieldPlace(chromaTop, chromaLeft, v.cx, v.cy, select, 2);
          if (!Inside(l, kLumaMc.frameField.rows, 2, 16, 1, luma) ||
              !Inside(ch, kChroma.frameField.rows, 2, 16 * kChroma.frameField.columns, 2, chroma))
            return false;
          Set(lumaPred_[part][i], refs[i]->luma.data, l, luma.stride);
          Set(chromaPred_[part][i], refs[i]->chroma.data, ch, chroma.stride);
        }
      }
    }
    lumaStride_ = luma.stride;
    chromaStride_ = chroma.stride;
    lumaDst_ = cur->luma.data + (lumaTop * luma.stride + lumaLeft);
    chromaDst_ = cur->chroma.data + (chromaTop * chroma.stride + chromaLeft);
    return true;
  }

  __attribute__((always_inline)) void Run(SliceContext* c) const {
    const McKernelTable& k = ActiveMcKernels();
    const int16_t* res = c->residual;
    const ptrdiff_t ls = lumaStride_, cs = chromaStride_;
    // 4:2:0 chroma has kernels of its own shape; 4:2:2 and 4:4:4 chroma
    // take the general ones.
    constexpr int kChromaFrame = Format == 1 ? kMcChroma420Frame : -1;
    constexpr int kChromaFrameField = Format == 1 ? kMcChroma420FrameField : -1;
    if (!fieldParts_) {
      RunPart<kLumaMc.frame, kMcLumaFrame>(k, lumaPred_[0], ls, lumaDst_, ls, res);
      RunPart<kChroma.frame, kChromaFrame>(k, chromaPred_[0], cs, chromaDst_, cs, res);
      return;
    }
    for (int part = 0; part < 2; ++part) {
      RunPart<kLumaMc.frameField, kMcLumaFrameField>(k, lumaPred_[part], 2 * ls, lumaDst_ + part * ls, 2 * ls,
                                                     res + 8 * part);
      RunPart<kChroma.frameField, kChromaFrameField>(k, chromaPred_[part], 2 * cs, chromaDst_ + part * cs, 2 * cs,
                                                     res + 8 * part);
    }
  }

 private:
  // A prediction as the kernels take it.
  struct Pred {
    const uint8_t* plane;
    int64_t offset;
    int halfCase;
  };

  static constexpr int Direction(int i) { return Dir == family::kBwd ? 1 : i; }

  static void Set(Pred& p, const uint8_t* plane, const Place& at, int64_t stride) {
    p = Pred{plane, at.line * stride + at.col, at.halfCase};
  }

  template <McShape S, int Fixed>
  __attribute__((always_inline)) static void RunPart(const McKernelTable& k, const Pred* p, ptrdiff_t srcStep,
                                                     uint8_t* dst, ptrdiff_t dstStep, const int16_t* residual) {
    const uint8_t* b = nullptr;
    int caseB = 0;
    if constexpr (kPerPart == 2) {
      b = p[1].plane + p[1].offset;
      caseB = p[1].halfCase;
    }
    RunBlock<S, Fixed>(k, p[0].plane + p[0].offset, p[0].halfCase, b, caseB, srcStep, dst, dstStep, residual);
  }

  // Filled by Prepare; Run reads only what Prepare filled.
  bool fieldParts_;
  Pred lumaPred_[2][kPerPart], chromaPred_[2][kPerPart];
  int64_t lumaStride_, chromaStride_;
  uint8_t* lumaDst_;
  uint8_t* chromaDst_;
};

// Predicts the macroblock on the direct path if it can; false: nothing was
// written, take the general path.
template <int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  FrameMacroblock<Format, Dir> mb;
  if (!mb.Prepare(c)) return false;
  mb.Run(c);
  return true;
}

}  // namespace orv::mcdirect
