// The direct path of the frame-picture handlers, written once for every
// scale that has one.
//
// Nearly every predicted macroblock of a frame picture uses frame or field
// vectors whose whole footprint lies inside the references. For those the
// general path (handler state with its divisions, bounded vectors, byte
// offsets, the wrappers, a footprint test that splits each offset back into
// line and column) does a lot of work to arrive at "read the plane in
// place". Here each prediction's first line, byte column and fine parts come
// straight from its vector, every footprint is tested with a few compares,
// and the scale's kernels run over block shapes known at compile time.
//
// Placement at a scale reducing by 2^s in each direction, for a vector v in
// half samples of the full-size picture (the vertical of a field vector in
// half rows of one field), one sample being `unit` bytes (1 luma, 2 for a
// CbCr pair):
//   horizontal     byte column + unit x (v >> (1 + s)), fraction v & (2^(1+s) - 1)
//   field vector   line + 2 x (v >> (1 + s)) + field select, fraction likewise;
//                  rows are the lines of one field; where the reduced picture
//                  is progressive (the eighth scale, kInterlacedRows false)
//                  line + (v >> s), and both field parts predict every row of
//                  the block together, each sampled at the phase
//                  select + 2 x (v & (2^s - 1)) in 2^(1+s)ths of a row
//   frame vector   at full scale (and wherever the picture is read as plain
//                  lines): line + (v >> (1 + s)), fraction likewise; where
//                  the reduced picture keeps its fields interleaved (the
//                  half and quarter scales): line pairs, 2 x (v >> (2 + s)),
//                  with the phase v & (2^(2+s) - 1) over the pair
//
// A scale supplies, as a traits struct T:
//   T::kShift                     s above
//   T::kFramePhase                frame vectors move by line pairs with a phase
//   T::kInterlacedRows            a field part's rows are every other line
//   T::FramePhaseSpan(fy)         (kFramePhase only) the lines a frame-phase
//                                 block reads around its own: from line +
//                                 first to its last line + last
//   T::kTakes<Format>             the chroma formats the scale takes here
//   T::kLuma, T::kChroma<Format>  the macroblock's blocks (Block below)
//   T::Case(fx, fy)               the kernel case of a prediction's fractions
//   T::Kernels, T::ActiveKernels(c) its kernel table (the picture's, from the context)
//   T::Run<Format, Chroma, FieldPart, Count>(k, preds, srcStep, dst, dstStep,
//                                 residual, part)
//                                 one block (frame prediction, or field part
//                                 `part` of the macroblock) from one
//                                 prediction or two (forward, then backward);
//                                 without interlaced rows both field parts'
//                                 predictions at once (Count 2 or 4, part 0)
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
#include "recon/mc_frame_direct_setup.h"
#include "recon/mc_references.h"
#include "recon/predict_family.h"

namespace orv::direct {

// One component's block of a macroblock at a scale: bytes per row, lines of
// the macroblock (frame prediction covers them all, a field part every other
// one), bytes per sample.
struct Block {
  int bytes, lines, unit;
};

// The lines a frame-phase block reads beyond its own: from `first` lines
// below its first line to `last` lines below its last line.
struct PhaseSpan {
  int first, last;
};

// One prediction as the kernels take it: its first source byte and the
// scale's kernel case for its fractions (T::Case).
struct Pred {
  const uint8_t* src;
  int kase;
};

// Whether lines line .. lastLine and bytes col .. lastByte - 1 lie inside the
// plane. The last line lies below the plane's rows (size / stride) exactly
// when (lastLine + 1) x stride exceeds its size, so no division is needed.
__attribute__((always_inline)) inline bool Inside(int64_t line, int64_t col, int64_t lastLine, int64_t lastByte,
                                                  const Geometry& g) {
  return (line | col) >= 0 && lastByte <= g.stride && (lastLine + 1) * g.stride <= g.size;
}

// A macroblock's predictions: up to two per field part (one part for frame
// prediction), in the handler's order (per part forward, then backward).
template <class T, int Format, int Dir>
class FrameMacroblock {
 public:
  static constexpr int kPerPart = Dir == family::kBidir ? 2 : 1;
  static constexpr Block kLuma = T::kLuma;
  static constexpr Block kChroma = T::template kChroma<Format>;
  static constexpr int kShift = T::kShift;
  static constexpr int64_t kSamplesPerUnit = 8 >> kShift;

  // Answers false when the macroblock must take the general path.
  __attribute__((always_inline)) bool Prepare(SliceContext* c) {
    FrameReferences<Dir> r;
    if (!PrepareFrameReferences(c, &r)) return false;
    fieldParts_ = r.fieldParts;
    // Both field parts feed one kernel call there, which the compiler cannot
    // always tell are both filled.
    if constexpr (!T::kInterlacedRows) {
      for (Pred& p : lumaPred_) p = Pred{};
      for (Pred& p : chromaPred_) p = Pred{};
    }
    const Geometry &luma = r.luma, &chroma = r.chroma;
    const VideoFrame* const* refs = r.refs;
    const VideoFrame* cur = c->stream->currentFrame;

    // The macroblock itself lies inside the picture (the slice layer sees
    // to that); checked all the same, it costs a few compares.
    const int64_t lumaTop = kSamplesPerUnit * c->lumaY, lumaLeft = kSamplesPerUnit * c->lumaX;
    const int64_t chromaTop = kSamplesPerUnit * c->chromaY, chromaLeft = kSamplesPerUnit * c->chromaX;
    if (!direct::Inside(lumaTop, lumaLeft, lumaTop + kLuma.lines - 1, lumaLeft + kLuma.bytes, luma) ||
        !direct::Inside(chromaTop, chromaLeft, chromaTop + kChroma.lines - 1, chromaLeft + kChroma.bytes, chroma))
      return false;

    if (!fieldParts_) {
      for (int i = 0; i < kPerPart; ++i) {
        const family::VectorPair v = family::FullPelFrameVector<Format>(c, Direction(i));
        const Place l = FramePlace<kLuma>(lumaTop, lumaLeft, v.x, v.y);
        const Place ch = FramePlace<kChroma>(chromaTop, chromaLeft, v.cx, v.cy);
        if (!Inside(l, luma) || !Inside(ch, chroma)) return false;
        lumaPred_[i] = PredOf(refs[i]->luma.data, l, luma.stride);
        chromaPred_[i] = PredOf(refs[i]->chroma.data, ch, chroma.stride);
      }
    } else {
      for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < kPerPart; ++i) {
          const int dir = Direction(i);
          const family::VectorPair v = family::FrameFieldVector<Format>(c, part, dir);
          const int select = Select(c, part, dir);
          const Place l = FieldPlace<kLuma>(lumaTop, lumaLeft, v.x, v.y, select);
          const Place ch = FieldPlace<kChroma>(chromaTop, chromaLeft, v.cx, v.cy, select);
          if (!Inside(l, luma) || !Inside(ch, chroma)) return false;
          lumaPred_[part * kPerPart + i] = PredOf(refs[i]->luma.data, l, luma.stride);
          chromaPred_[part * kPerPart + i] = PredOf(refs[i]->chroma.data, ch, chroma.stride);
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
    const typename T::Kernels& k = T::ActiveKernels(c);
    int16_t* res = c->residual;
    const ptrdiff_t ls = lumaStride_, cs = chromaStride_;
    if (!fieldParts_) {
      T::template Run<Format, false, false, kPerPart>(k, lumaPred_, ls, lumaDst_, ls, res, 0);
      T::template Run<Format, true, false, kPerPart>(k, chromaPred_, cs, chromaDst_, cs, res, 0);
      return;
    }
    if constexpr (!T::kInterlacedRows) {
      T::template Run<Format, false, true, 2 * kPerPart>(k, lumaPred_, ls, lumaDst_, ls, res, 0);
      T::template Run<Format, true, true, 2 * kPerPart>(k, chromaPred_, cs, chromaDst_, cs, res, 0);
    } else {
      for (int part = 0; part < 2; ++part) {
        T::template Run<Format, false, true, kPerPart>(k, lumaPred_ + part * kPerPart, 2 * ls, lumaDst_ + part * ls,
                                                       2 * ls, res, part);
        T::template Run<Format, true, true, kPerPart>(k, chromaPred_ + part * kPerPart, 2 * cs,
                                                      chromaDst_ + part * cs, 2 * cs, res, part);
      }
    }
  }

 private:
  static constexpr int Direction(int i) { return Dir == family::kBwd ? 1 : i; }

  static constexpr int kFineBits = 1 + kShift;
  static constexpr int64_t kFineMask = (int64_t{1} << kFineBits) - 1;

  // The footprint of one prediction of block B: lines first .. last, bytes
  // col .. lastByte - 1, and its fractions.
  struct Place {
    int64_t first, last, col, lastByte;
    int64_t fx, fy;
  };

  // Frame prediction of block B, the macroblock's component at top, left.
  template <const Block& B>
  __attribute__((always_inline)) static Place FramePlace(int64_t top, int64_t left, int64_t vx, int64_t vy) {
    Place p;
    p.col = left + B.unit * (vx >> kFineBits);
    p.fx = vx & kFineMask;
    p.lastByte = p.col + B.bytes + (p.fx != 0 ? B.unit : 0);
    if constexpr (T::kFramePhase) {
      const int64_t line = top + 2 * (vy >> (kFineBits + 1));
      p.fy = vy & (2 * kFineMask + 1);
      const PhaseSpan span = T::FramePhaseSpan(static_cast<int>(p.fy));
      p.first = line + span.first;
      p.last = line + B.lines - 1 + span.last;
    } else {
      p.first = top + (vy >> kFineBits);
      p.fy = vy & kFineMask;
      p.last = p.first + B.lines - 1 + (p.fy != 0 ? 1 : 0);
    }
    return p;
  }

  // One field part of block B: rows 2 lines apart from the line of field
  // `select`, or (without interlaced rows) every row at the select's phase.
  template <const Block& B>
  __attribute__((always_inline)) static Place FieldPlace(int64_t top, int64_t left, int64_t vx, int64_t vy,
                                                         int select) {
    Place p;
    p.col = left + B.unit * (vx >> kFineBits);
    p.fx = vx & kFineMask;
    p.lastByte = p.col + B.bytes + (p.fx != 0 ? B.unit : 0);
    if constexpr (T::kInterlacedRows) {
      p.first = (top + select) + 2 * (vy >> kFineBits);
      p.fy = vy & kFineMask;
      p.last = p.first + 2 * (B.lines / 2 - 1 + (p.fy != 0 ? 1 : 0));
    } else {
      p.first = top + (vy >> (kFineBits - 1));
      p.fy = select + 2 * (vy & (kFineMask >> 1));
      p.last = p.first + B.lines - 1 + (p.fy != 0 ? 1 : 0);
    }
    return p;
  }

  __attribute__((always_inline)) static bool Inside(const Place& p, const Geometry& g) {
    return direct::Inside(p.first, p.col, p.last, p.lastByte, g);
  }

  __attribute__((always_inline)) static Pred PredOf(const uint8_t* plane, const Place& p, int64_t stride) {
    return Pred{plane + (p.first * stride + p.col), T::Case(static_cast<int>(p.fx), static_cast<int>(p.fy))};
  }

  // Filled by Prepare; Run reads only what Prepare filled.
  bool fieldParts_;
  // By part, then forward before backward.
  Pred lumaPred_[2 * kPerPart], chromaPred_[2 * kPerPart];
  int64_t lumaStride_, chromaStride_;
  uint8_t* lumaDst_;
  uint8_t* chromaDst_;
};

// Predicts the macroblock on the direct path of scale T if it can; false:
// nothing was written, take the general path.
template <class T, int Format, int Dir>
__attribute__((always_inline)) inline bool PredictFrameDirect(SliceContext* c) {
  if constexpr (!T::template kTakes<Format>) {
    return false;
  } else {
    FrameMacroblock<T, Format, Dir> mb;
    if (!mb.Prepare(c)) return false;
    mb.Run(c);
    return true;
  }
}

}  // namespace orv::direct
