// The direct path of the half-scale 4:2:0 handlers in frame pictures.
//
// As at full scale (recon/full/mc_frame_direct.h): nearly every predicted
// macroblock of a frame picture uses frame or field vectors whose whole
// footprint lies inside the references, and for those the general path
// (handler state with its divisions, bounded vectors, byte offsets, the
// entry points, a footprint test that splits each offset back into line and
// column) does a lot of work to arrive at "read the plane in place". Here
// each prediction's line, byte column and quarter-sample fractions come
// straight from its vector, every footprint is tested with a few compares,
// and the row kernels (recon/half/mc_kernels.h) run over block shapes known
// at compile time.
//
// In the reduced picture a vector v (half samples of the full-size picture)
// moves a block by v >> 2 samples with fraction v & 3 (horizontally, and
// vertically in field rows for field vectors); a frame vector moves it by
// v >> 3 line pairs with phase v & 7. Chroma moves by pairs (2 bytes each).
//
// Anything else (dual-prime, field pictures, any footprint not wholly inside
// its plane, references whose planes differ in geometry from the current
// picture's) answers false before a byte is written, and the caller takes
// the general path. For the macroblocks taken here the general path leaves
// every vector unchanged (its bounds only move a vector whose block leaves
// the plane) and reads the plane in place at the same address, so both give
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/reconstruct_positions.h"
#include "recon/half/mc_kernels.h"
#include "recon/mc_frame_direct_setup.h"
#include "recon/predict_family.h"

namespace orv::halfdirect {

// One prediction of a block: its first line and byte column in the plane,
// the horizontal fraction and the vertical fraction (field rows) or phase
// (frame prediction).
struct Place {
  int64_t line, col;
  int fx, fy;
};

// Frame vector: rows are line pairs. top, left: the macroblock's first line
// and byte column in the component's plane; unit: bytes per sample.
__attribute__((always_inline)) inline Place FramePlace(int64_t top, int64_t left, int64_t vx, int64_t vy, int unit) {
  return {top + 2 * (vy >> 3), left + unit * (vx >> 2), static_cast<int>(vx & 3), static_cast<int>(vy & 7)};
}

// Field vector of a frame picture: rows are the lines of field `select`.
__attribute__((always_inline)) inline Place FieldPlace(int64_t top, int64_t left, int64_t vx, int64_t vy, int select,
                                                       int unit) {
  return {top + 2 * (vy >> 2) + select, left + unit * (vx >> 2), static_cast<int>(vx & 3), static_cast<int>(vy & 3)};
}

using direct::Geometry;

// Whether the lines line .. lastLine and the bytes col .. col + width - 1
// lie inside the plane. The last line lies below the plane's rows
// (size / stride) exactly when (lastLine + 1) x stride exceeds its size.
__attribute__((always_inline)) inline bool Inside(int64_t line, int64_t col, int64_t lastLine, int64_t width,
                                                  const Geometry& g) {
  return (line | col) >= 0 && col + width <= g.stride && (lastLine + 1) * g.stride <= g.size;
}

// The footprint of a field-row block of `rows` rows, 8 bytes wide: one row
// more for a vertical fraction, one sample more for a horizontal one.
__attribute__((always_inline)) inline bool FieldInside(const Place& p, int rows, int unit, const Geometry& g) {
  return Inside(p.line, p.col, p.line + 2 * (rows - 1 + (p.fy != 0 ? 1 : 0)), 8 + (p.fx != 0 ? unit : 0), g);
}

// The footprint of a frame-phase block of `pairs` line pairs.
__attribute__((always_inline)) inline bool FrameInside(const Place& p, int pairs, int unit, const Geometry& g) {
  return Inside(p.line, p.col, p.line + 2 * pairs - 1 + HalfFramePhaseExtraLines(p.fy), 8 + (p.fx != 0 ? unit : 0), g);
}

// A 4:2:0 macroblock's predictions: up to two per field part (one part for
// frame prediction), in the handler's order (per part forward, then
// backward).
template <int Dir>
class FrameMacroblock {
 public:
  static constexpr int kPerPart = Dir == family::kBidir ? 2 : 1;

  // Answers false when the macroblock must take the general path.
  __attribute__((always_inline)) bool Prepare(SliceContext* c) {
    direct::FrameReferences<Dir> r;
    if (!direct::PrepareFrameReferences(c, &r)) return false;
    fieldParts_ = r.fieldParts;
    const Geometry &luma = r.luma, &chroma = r.chroma;
    const VideoFrame* const* refs = r.refs;
    const VideoFrame* cur = c->stream->currentFrame;

    // The macroblock itself: 8 lines of 8 luma bytes, 4 lines of 8 chroma
    // bytes (the slice layer keeps it inside; checked all the same).
    const int64_t lumaTop = 4 * int64_t{c->lumaY}, lumaLeft = 4 * int64_t{c->lumaX};
    const int64_t chromaTop = 4 * int64_t{c->chromaY}, chromaLeft = 4 * int64_t{c->chromaX};
    if (!Inside(lumaTop, lumaLeft, lumaTop + 7, 8, luma) || !Inside(chromaTop, chromaLeft, chromaTop + 3, 8, chroma))
      return false;

    if (!fieldParts_) {
      for (int i = 0; i < kPerPart; ++i) {
        const family::VectorPair v = family::FullPelFrameVector<1>(c, Direction(i));
        const Place l = FramePlace(lumaTop, lumaLeft, v.x, v.y, 1);
        const Place ch = FramePlace(chromaTop, chromaLeft, v.cx, v.cy, 2);
        if (!FrameInside(l, 4, 1, luma) || !FrameInside(ch, 2, 2, chroma)) return false;
        Set(lumaPred_[0][i], refs[i]->luma.data, l, luma.stride);
        Set(chromaPred_[0][i], refs[i]->chroma.data, ch, chroma.stride);
      }
    } else {
      for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < kPerPart; ++i) {
          const int dir = Direction(i);
          const family::VectorPair v = family::FrameFieldVector<1>(c, part, dir);
          const int select = Select(c, part, dir);
          const Place l = FieldPlace(lumaTop, lumaLeft, v.x, v.y, select, 1);
          const Place ch = FieldPlace(chromaTop, chromaLeft, v.cx, v.cy, select, 2);
          if (!FieldInside(l, 4, 1, luma) || !FieldInside(ch, 2, 2, chroma)) return false;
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

  // The residual as the general path lays it out: luma in column order (the
  // right column 32 values on, rows 4 apart, one field's rows 8 apart, the
  // bottom field's 4 values after the top's); 4:2:0 chroma from value 64,
  // Cr 16 values after Cb, rows 4 apart (one field's 8 apart).
  __attribute__((always_inline)) void Run(SliceContext* c) const {
    const HalfMcKernelTable& k = ActiveHalfMcKernels();
    int16_t* res = c->residual;
    const ptrdiff_t ls = lumaStride_, cs = chromaStride_;
    if (!fieldParts_) {
      RunBlock<true, kHalfLumaRows, 4>(k, lumaPred_[0], ls, lumaDst_, ls, res, 4, 32);
      RunBlock<true, kHalfChromaRows, 2>(k, chromaPred_[0], cs, chromaDst_, cs, res + 64, 4, 16);
      return;
    }
    for (int part = 0; part < 2; ++part) {
      RunBlock<false, kHalfLumaRows, 4>(k, lumaPred_[part], 2 * ls, lumaDst_ + part * ls, 2 * ls, res + 4 * part, 8,
                                        32);
    }
    for (int part = 0; part < 2; ++part) {
      RunBlock<false, kHalfChromaRows, 2>(k, chromaPred_[part], 2 * cs, chromaDst_ + part * cs, 2 * cs,
                                          res + 64 + 4 * part, 8, 16);
    }
  }

 private:
  // A prediction as the kernels take it: its first source byte and the
  // kernel's case (fx + 4 fy, fy the phase for frame prediction).
  struct Pred {
    const uint8_t* src;
    int index;
  };

  static constexpr int Direction(int i) { return Dir == family::kBwd ? 1 : i; }

  __attribute__((always_inline)) static void Set(Pred& p, const uint8_t* plane, const Place& at, int64_t stride) {
    p = Pred{plane + (at.line * stride + at.col), at.fx + 4 * at.fy};
  }

  // One block (frame prediction, or one field of the macroblock) from one
  // prediction (put) or two (accumulate, then average).
  template <bool FramePhase, int Layout, int Rows>
  __attribute__((always_inline)) static void RunBlock(const HalfMcKernelTable& k, const Pred* p, ptrdiff_t srcStep,
                                                      uint8_t* dst, ptrdiff_t dstStep, int16_t* residual,
                                                      ptrdiff_t resRowStep, ptrdiff_t split) {
    const auto kernel = [&](int kind, int index) {
      if constexpr (FramePhase)
        return k.framePhase[kind][Layout][index];
      else
        return k.fieldRow[kind][Layout][index];
    };
    if constexpr (kPerPart == 1) {
      kernel(kHalfPut, p[0].index)(p[0].src, srcStep, dst, dstStep, residual, resRowStep, split, Rows);
    } else {
      kernel(kHalfAccumulate, p[0].index)(p[0].src, srcStep, nullptr, dstStep, residual, resRowStep, split, Rows);
      kernel(kHalfAverage, p[1].index)(p[1].src, srcStep, dst, dstStep, residual, resRowStep, split, Rows);
    }
  }

  // Filled by Prepare; Run reads only what Prepare filled.
  bool fieldParts_;
  Pred lumaPred_[2][kPerPart], chromaPred_[2][kPerPart];
  int64_t lumaStride_, chromaStride_;
  uint8_t* lumaDst_;
  uint8_t* chromaDst_;
};

// Predicts the 4:2:0 macroblock on the direct path if it can; false: nothing
// was written, take the general path.
template <int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  FrameMacroblock<Dir> mb;
  if (!mb.Prepare(c)) return false;
  mb.Run(c);
  return true;
}

}  // namespace orv::halfdirect
