// The prediction handlers of every scale, written once as templates over the
// scale, the chroma format, the picture structure and (in B pictures) the
// direction.
//
// A handler splits the vectors of pmv (after ReconstructMotionVectors, or the
// vectors a skipped B macroblock repeats): horizontal v >> 4 and v & 15; vertical v >> 4 and v & 15 for frame
// vectors, v >> 3 and v & 7 for field vectors (a field vector of a frame
// picture is stored doubled and halved first; the derived dual-prime vectors
// are already in field units). Chroma takes v / 2 horizontally in 4:2:0 and
// 4:2:2 and v / 2 vertically in 4:2:0. A coarse part counts position units
// of the SliceContext (lumaX, lumaY, chromaX, chromaY), so the byte offsets
// are
//   luma    M x (lumaPitch x (lumaY + vertical coarse) + lumaX + horizontal coarse)
//   chroma  M x (chromaPitch x (chromaY + vertical coarse) + chromaX + 2 x horizontal coarse)
// with M the scale's samples per unit (8 full, 4 half, 2 quarter, 1 eighth).
// The destination is the macroblock itself; where the scale says so
// (parityRow: full, half, quarter) a field picture adds the row of its
// parity, the eighth-scale picture is progressive and adds none.
//
// Motion types: P frame 2 frame, 1 field, 3 dual-prime; P field 1 field,
// 2 16x8, 3 dual-prime; B frame 2 frame, 1 field; B field 1 field, any other
// value 16x8. Any other value predicts nothing.
#pragma once

#include <cstdint>

#include "block/motion_vectors.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/reconstruct_positions.h"
#include "recon/mc_references.h"

namespace orv::family {

using OneFn = void (*)(SliceContext*, int32_t, int32_t, const int32_t*);
using ListFn = void (*)(SliceContext*, const int32_t*, int32_t, const int32_t*);

// The motion-compensation entry points of one component at one scale.
struct McCalls {
  OneFn fieldFwd, fieldBwd, fieldFromCurrent;
  ListFn fieldBidir, field16x8Fwd, field16x8Bwd, field16x8Bidir, fieldDualPrime;
  OneFn frameFwd, frameBwd;
  ListFn frameBidir, frameFieldFwd, frameFieldBwd, frameFieldBidir, frameDualPrime;
};

// What distinguishes one reduced scale's handlers.
struct ScaleCalls {
  int multiplier;           // samples of the reduced picture per position unit
  bool parityRow;           // field pictures: the destination starts on the parity's row
  bool clampChroma420Rows;  // 4:2:0 B field 16x8: a negative chroma source row becomes 0
  McCalls luma;
  McCalls chroma[3];  // 4:2:0, 4:2:2, 4:4:4
};

enum Direction { kFwd = 1, kBwd = 2, kBidir = 3 };

// A luma vector and its chroma vector, in half samples of the full-size
// picture (the vertical of field vectors in half rows of one field).
struct VectorPair {
  int64_t x, y;
  int64_t cx, cy;
};

// v / 2, rounded toward zero. Spelled as a shift: where the compiler takes a
// handler's path as rarely run it emits a full 64-bit division for v / 2.
inline __attribute__((always_inline)) int64_t HalfTowardZero(int64_t v) {
  return (v + static_cast<int64_t>(static_cast<uint64_t>(v) >> 63)) >> 1;
}

template <int Format>
inline __attribute__((always_inline)) VectorPair WithChroma(int64_t x, int64_t y) {
  if constexpr (Format == 3) return {x, y, x, y};
  if constexpr (Format == 2) return {x, y, HalfTowardZero(x), y};
  return {x, y, HalfTowardZero(x), HalfTowardZero(y)};
}

inline int64_t ClampRange(int64_t v, int64_t lo, int64_t hi) {
  if (hi < lo) hi = lo;
  return v < lo ? lo : (v > hi ? hi : v);
}

// The macroblock's own byte offsets in the current picture's planes, for
// M samples per position unit. Forced inline: it is a few multiplies that
// every handler call makes once, not worth a call of its own.
template <int M, bool ParityRow>
inline __attribute__((always_inline)) MbDestination ReducedDestinationOf(const SliceContext* c) {
  const VideoStream& s = *c->stream;
  const int64_t m = M;
  const int64_t ls = s.currentFrame->luma.stride;
  const int64_t cs = s.currentFrame->chroma.stride;
  if (ParityRow && IsFieldStructure(s.pictureStructure)) {
    const int64_t parity = s.pictureStructure - 1;
    return {SaturateOffset((m * c->lumaY + parity) * ls + m * c->lumaX),
            SaturateOffset((m * c->chromaY + parity) * cs + m * c->chromaX)};
  }
  return {SaturateOffset(m * (ls * c->lumaY + c->lumaX)), SaturateOffset(m * (cs * c->chromaY + c->chromaX))};
}

template <const ScaleCalls& S, int Format>
class HandlerState {
 public:
  explicit HandlerState(SliceContext* c)
      : c_(c),
        ls_(c->stream->currentFrame->luma.stride),
        cs_(c->stream->currentFrame->chroma.stride),
        lumaRows_(ls_ > 0 ? c->stream->currentFrame->luma.size / ls_ : 0),
        chromaRows_(cs_ > 0 ? c->stream->currentFrame->chroma.size / cs_ : 0),
        destination_(ReducedDestinationOf<S.multiplier, S.parityRow>(c)) {}

  // Adds one prediction. clampChromaRow: a chroma source row above the
  // picture is taken as row 0 (the fine part is kept).
  void Add(VectorPair v, bool fieldVector, bool clampChromaRow = false) {
    Bound(v, fieldVector);
    const int i = count_++;
    const int shift = fieldVector ? 3 : 4;
    const int64_t mask = fieldVector ? 7 : 15;
    const int64_t m = S.multiplier;
    lumaOffset_[i] = SaturateOffset(m * (ls_ * (c_->lumaY + (v.y >> shift)) + c_->lumaX + (v.x >> 4)));
    lumaFine_[2 * i] = static_cast<int32_t>(v.x & 15);
    lumaFine_[2 * i + 1] = static_cast<int32_t>(v.y & mask);
    int64_t chromaRow = c_->chromaY + (v.cy >> shift);
    if (clampChromaRow && chromaRow < 0) chromaRow = 0;
    chromaOffset_[i] = SaturateOffset(m * (cs_ * chromaRow + c_->chromaX + 2 * (v.cx >> 4)));
    chromaFine_[2 * i] = static_cast<int32_t>(v.cx & 15);
    chromaFine_[2 * i + 1] = static_cast<int32_t>(v.cy & mask);
  }

  // Luma first, then chroma, with one prediction...
  void Call(OneFn McCalls::*fn) {
    (S.luma.*fn)(c_, lumaOffset_[0], destination_.luma, lumaFine_);
    (S.chroma[Format - 1].*fn)(c_, chromaOffset_[0], destination_.chroma, chromaFine_);
  }
  // ... or with a list of them.
  void Call(ListFn McCalls::*fn) {
    (S.luma.*fn)(c_, lumaOffset_, destination_.luma, lumaFine_);
    (S.chroma[Format - 1].*fn)(c_, chromaOffset_, destination_.chroma, chromaFine_);
  }

 private:
  // Conforming vectors keep every block inside the reference and are never
  // changed here. A damaged stream's vector can point anywhere; it is
  // bounded before the offsets are made:
  //   horizontally the block stays inside the plane's lines, so that its
  //   offset names one line without doubt (a block past the left edge would
  //   otherwise read the end of the line above, which in a field picture is
  //   the other field, possibly the one other workers are writing);
  //   vertically it stays within 64 rows of the plane, where the motion
  //   compensation's edge extension gives the same samples as any position
  //   further out, and the offsets stay far from the int32 limits.
  // In half samples a position unit is 16 horizontally, and 16 (frame
  // vectors) or 8 (field vectors) vertically; one unit is M samples.
  void Bound(VectorPair& v, bool fieldVector) const {
    const int64_t m = S.multiplier;
    const int64_t lumaWidth = 2 * m;
    const int64_t chromaBytes = (Format == 3 ? 4 : 2) * m;
    v.x = ClampRange(v.x, -16 * int64_t{c_->lumaX}, 16 * (ls_ - lumaWidth) / m - 16 * int64_t{c_->lumaX});
    v.cx = ClampRange(v.cx, -8 * int64_t{c_->chromaX}, 8 * (cs_ - chromaBytes) / m - 8 * int64_t{c_->chromaX});
    const int64_t perUnit = fieldVector ? 8 : 16;
    const int64_t lumaTop = m * int64_t{c_->lumaY}, chromaTop = m * int64_t{c_->chromaY};
    v.y = ClampRange(v.y, -perUnit * (lumaTop + 64) / m, perUnit * (lumaRows_ - lumaTop + 64) / m);
    v.cy = ClampRange(v.cy, -perUnit * (chromaTop + 64) / m, perUnit * (chromaRows_ - chromaTop + 64) / m);
  }

  SliceContext* c_;
  int64_t ls_, cs_;
  int64_t lumaRows_, chromaRows_;
  MbDestination destination_;
  int32_t lumaOffset_[4] = {}, lumaFine_[8] = {};
  int32_t chromaOffset_[4] = {}, chromaFine_[8] = {};
  int count_ = 0;
};

// The transmitted vector r of direction s as a frame vector...
template <int Format>
inline __attribute__((always_inline)) VectorPair FrameVector(const SliceContext* c, int r, int s) {
  return WithChroma<Format>(c->pmv[r][s][0], c->pmv[r][s][1]);
}
// ... as a field vector of a frame picture (the vertical is stored doubled)...
template <int Format>
inline __attribute__((always_inline)) VectorPair FrameFieldVector(const SliceContext* c, int r, int s) {
  return WithChroma<Format>(c->pmv[r][s][0], c->pmv[r][s][1] >> 1);
}
// ... and in MPEG-1 form: with full_pel set the direction's values are whole
// samples. Luma doubles; the chroma vector is the doubled vector halved,
// which keeps the chroma half sample of an odd vector.
template <int Format>
inline __attribute__((always_inline)) VectorPair FullPelFrameVector(const SliceContext* c, int s) {
  const VectorPair v = FrameVector<Format>(c, 0, s);
  if constexpr (Format != 1) return v;
  const int flag = (s == 0 ? c->stream->fullPelForwardVector : c->stream->fullPelBackwardVector) != 0 ? 1 : 0;
  if (flag == 0) return v;
  return WithChroma<Format>(v.x * 2, v.y * 2);
}

// --- P pictures ---------------------------------------------------------------------

template <const ScaleCalls& S, int Format>
void PredictPFrame(SliceContext* c) {
  HandlerState<S, Format> h(c);
  switch (c->macroblock.frameMotionType) {
    case 2:
      h.Add(FullPelFrameVector<Format>(c, 0), false);
      h.Call(&McCalls::frameFwd);
      break;
    case 1:
      h.Add(FrameFieldVector<Format>(c, 0, 0), true);
      h.Add(FrameFieldVector<Format>(c, 1, 0), true);
      h.Call(&McCalls::frameFieldFwd);
      break;
    case 3: {
      DeriveDualPrimeVectorsFrame(c);
      const VectorPair same = FrameFieldVector<Format>(c, 0, 0);
      h.Add(same, true);
      h.Add(WithChroma<Format>(c->dualPrimeVector0[0], c->dualPrimeVector0[1]), true);
      h.Add(same, true);
      h.Add(WithChroma<Format>(c->dualPrimeVector1[0], c->dualPrimeVector1[1]), true);
      h.Call(&McCalls::frameDualPrime);
      break;
    }
    default:
      break;
  }
}

template <const ScaleCalls& S, int Format>
void PredictPField(SliceContext* c) {
  HandlerState<S, Format> h(c);
  switch (c->macroblock.fieldMotionType) {
    case 1: {
      h.Add(FrameVector<Format>(c, 0, 0), true);
      // The second field may predict from the first field of its own frame.
      h.Call(UsesCurrentFrame(c, Select(c, 0, 0)) ? &McCalls::fieldFromCurrent : &McCalls::fieldFwd);
      break;
    }
    case 2:
      h.Add(FrameVector<Format>(c, 0, 0), true);
      h.Add(FrameVector<Format>(c, 1, 0), true);
      h.Call(&McCalls::field16x8Fwd);
      break;
    case 3:
      DeriveDualPrimeVectorsField(c);
      h.Add(FrameVector<Format>(c, 0, 0), true);
      h.Add(WithChroma<Format>(c->dualPrimeVector0[0], c->dualPrimeVector0[1]), true);
      h.Call(&McCalls::fieldDualPrime);
      break;
    default:
      break;
  }
}

// --- B pictures ---------------------------------------------------------------------

template <const ScaleCalls& S, int Format, int Dir>
void PredictBFrame(SliceContext* c) {
  HandlerState<S, Format> h(c);
  switch (c->macroblock.frameMotionType) {
    case 2:
      if constexpr (Dir & kFwd) h.Add(FullPelFrameVector<Format>(c, 0), false);
      if constexpr (Dir & kBwd) h.Add(FullPelFrameVector<Format>(c, 1), false);
      if constexpr (Dir == kFwd) h.Call(&McCalls::frameFwd);
      if constexpr (Dir == kBwd) h.Call(&McCalls::frameBwd);
      if constexpr (Dir == kBidir) h.Call(&McCalls::frameBidir);
      break;
    case 1:
      for (int r = 0; r < 2; ++r) {
        if constexpr (Dir & kFwd) h.Add(FrameFieldVector<Format>(c, r, 0), true);
        if constexpr (Dir & kBwd) h.Add(FrameFieldVector<Format>(c, r, 1), true);
      }
      if constexpr (Dir == kFwd) h.Call(&McCalls::frameFieldFwd);
      if constexpr (Dir == kBwd) h.Call(&McCalls::frameFieldBwd);
      if constexpr (Dir == kBidir) h.Call(&McCalls::frameFieldBidir);
      break;
    default:
      break;
  }
}

template <const ScaleCalls& S, int Format, int Dir>
void PredictBField(SliceContext* c) {
  HandlerState<S, Format> h(c);
  if (c->macroblock.fieldMotionType == 1) {
    if constexpr (Dir & kFwd) h.Add(FrameVector<Format>(c, 0, 0), true);
    if constexpr (Dir & kBwd) h.Add(FrameVector<Format>(c, 0, 1), true);
    if constexpr (Dir == kFwd) h.Call(&McCalls::fieldFwd);
    if constexpr (Dir == kBwd) h.Call(&McCalls::fieldBwd);
    if constexpr (Dir == kBidir) h.Call(&McCalls::fieldBidir);
    return;
  }
  // 16x8. Where the scale clamps chroma rows (4:2:0 only), the single
  // directions clamp both halves and the bidirectional handler the lower
  // half's two vectors.
  constexpr bool kClamp = Format == 1 && S.clampChroma420Rows;
  for (int r = 0; r < 2; ++r) {
    const bool clamp = kClamp && (Dir != kBidir || r == 1);
    if constexpr (Dir & kFwd) h.Add(FrameVector<Format>(c, r, 0), true, clamp);
    if constexpr (Dir & kBwd) h.Add(FrameVector<Format>(c, r, 1), true, clamp);
  }
  if constexpr (Dir == kFwd) h.Call(&McCalls::field16x8Fwd);
  if constexpr (Dir == kBwd) h.Call(&McCalls::field16x8Bwd);
  if constexpr (Dir == kBidir) h.Call(&McCalls::field16x8Bidir);
}

}  // namespace orv::family
