// The 24 full-scale prediction handlers, written once as templates over the
// chroma format, the picture structure and (in B pictures) the direction.
#include "recon/full/predict_handlers.h"

#include <cstdint>

#include "block/motion_vectors.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/full/reconstruct_positions.h"

namespace orv {
namespace {

using OneFn = void (*)(SliceContext*, int32_t, int32_t, const int32_t*);
using ListFn = void (*)(SliceContext*, const int32_t*, int32_t, const int32_t*);

// The motion-compensation entry points of one component.
struct McCalls {
  OneFn fieldFwd, fieldBwd, fieldFromCurrent;
  ListFn fieldBidir, field16x8Fwd, field16x8Bwd, field16x8Bidir, fieldDualPrime;
  OneFn frameFwd, frameBwd;
  ListFn frameBidir, frameFieldFwd, frameFieldBwd, frameFieldBidir, frameDualPrime;
};

constexpr McCalls kLumaCalls{
    PredictLumaFieldFwd_Full,       PredictLumaFieldBwd_Full,        PredictLumaFieldFromCurrentFrame_Full,
    PredictLumaFieldBidir_Full,     PredictLumaField16x8Fwd_Full,    PredictLumaField16x8Bwd_Full,
    PredictLumaField16x8Bidir_Full, PredictLumaFieldDualPrime_Full,  PredictLumaFrameFwd_Full,
    PredictLumaFrameBwd_Full,       PredictLumaFrameBidir_Full,      PredictLumaFrameFieldFwd_Full,
    PredictLumaFrameFieldBwd_Full,  PredictLumaFrameFieldBidir_Full, PredictLumaFrameDualPrime_Full};

#define ORV_CHROMA_CALLS(F)                                                                                        \
  McCalls {                                                                                                        \
    PredictChroma##F##FieldFwd_Full, PredictChroma##F##FieldBwd_Full, PredictChroma##F##FieldFromCurrentFrame_Full, \
        PredictChroma##F##FieldBidir_Full, PredictChroma##F##Field16x8Fwd_Full,                                    \
        PredictChroma##F##Field16x8Bwd_Full, PredictChroma##F##Field16x8Bidir_Full,                                \
        PredictChroma##F##FieldDualPrime_Full, PredictChroma##F##FrameFwd_Full, PredictChroma##F##FrameBwd_Full,   \
        PredictChroma##F##FrameBidir_Full, PredictChroma##F##FrameFieldFwd_Full,                                   \
        PredictChroma##F##FrameFieldBwd_Full, PredictChroma##F##FrameFieldBidir_Full,                              \
        PredictChroma##F##FrameDualPrime_Full                                                                      \
  }

constexpr McCalls kChromaCalls[3] = {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)};
#undef ORV_CHROMA_CALLS

enum Direction { kFwd = 1, kBwd = 2, kBidir = 3 };

// A luma vector and its chroma vector, in half samples. vertical-field
// vectors are field vectors (rows of one field).
struct VectorPair {
  int64_t x, y;    // luma
  int64_t cx, cy;  // chroma
};

// Chroma vector of a luma vector: 4:4:4 (x, y), 4:2:2 (x / 2, y), 4:2:0
// (x / 2, y / 2), "/" truncating toward zero.
template <int Format>
VectorPair WithChroma(int64_t x, int64_t y) {
  if constexpr (Format == 3) return {x, y, x, y};
  if constexpr (Format == 2) return {x, y, x / 2, y};
  return {x, y, x / 2, y / 2};
}

// Reference offsets and fine pairs of up to four predictions, for luma and
// chroma; the lists live for one handler call.
struct PredictionLists {
  int32_t lumaOffset[4], lumaFine[8];
  int32_t chromaOffset[4], chromaFine[8];
  int count = 0;
};

template <int Format>
class HandlerState {
 public:
  explicit HandlerState(SliceContext* c)
      : c_(c),
        ls_(c->stream->currentFrame->luma.stride),
        cs_(c->stream->currentFrame->chroma.stride),
        lumaRows_(ls_ > 0 ? c->stream->currentFrame->luma.size / ls_ : 0),
        chromaRows_(cs_ > 0 ? c->stream->currentFrame->chroma.size / cs_ : 0),
        destination_(DestinationOf(c)) {}

  // Adds one prediction. fieldVector: the vertical component counts rows of
  // one field (coarse in units of 4 field rows = 8 frame lines, fine 0..7).
  void Add(VectorPair v, bool fieldVector) {
    Bound(v, fieldVector);
    const int i = lists_.count++;
    const int shift = fieldVector ? 3 : 4;
    const int64_t mask = fieldVector ? 7 : 15;
    lists_.lumaOffset[i] =
        SaturateOffset(8 * (ls_ * (c_->lumaY + (v.y >> shift)) + c_->lumaX + (v.x >> 4)));
    lists_.lumaFine[2 * i] = static_cast<int32_t>(v.x & 15);
    lists_.lumaFine[2 * i + 1] = static_cast<int32_t>(v.y & mask);
    lists_.chromaOffset[i] =
        SaturateOffset(8 * (cs_ * (c_->chromaY + (v.cy >> shift)) + c_->chromaX + 2 * (v.cx >> 4)));
    lists_.chromaFine[2 * i] = static_cast<int32_t>(v.cx & 15);
    lists_.chromaFine[2 * i + 1] = static_cast<int32_t>(v.cy & mask);
  }

  // Luma first, then chroma, with one prediction...
  void Call(OneFn McCalls::*fn) {
    (kLumaCalls.*fn)(c_, lists_.lumaOffset[0], destination_.luma, lists_.lumaFine);
    (kChromaCalls[Format - 1].*fn)(c_, lists_.chromaOffset[0], destination_.chroma, lists_.chromaFine);
  }
  // ... or with a list of them.
  void Call(ListFn McCalls::*fn) {
    (kLumaCalls.*fn)(c_, lists_.lumaOffset, destination_.luma, lists_.lumaFine);
    (kChromaCalls[Format - 1].*fn)(c_, lists_.chromaOffset, destination_.chroma, lists_.chromaFine);
  }

 private:
  // Conforming vectors keep every block inside the reference; a damaged
  // stream's can point anywhere. Such a vector is bounded here, before the
  // offsets are made, and conforming vectors are never changed:
  //   horizontally the block is kept inside the plane's lines, so that its
  //   offset names one line and one column without doubt (a block past the
  //   left or right edge would read as the end of a neighbouring line, and in
  //   a field picture as the other field, which may be the one being
  //   decoded by another worker);
  //   vertically the block is kept within 64 lines of the plane, where the
  //   motion compensation's edge extension gives the same samples as any
  //   position further out, and offsets stay far from the int32 limits.
  void Bound(VectorPair& v, bool fieldVector) const {
    const int64_t lumaLeft = 8 * int64_t{c_->lumaX};
    v.x = Clamp(v.x, -2 * lumaLeft, 2 * (ls_ - 16 - lumaLeft));
    const int64_t chromaBytes = Format == 3 ? 32 : 16;
    const int64_t chromaLeft = 8 * int64_t{c_->chromaX};
    v.cx = Clamp(v.cx, -chromaLeft, cs_ - chromaBytes - chromaLeft);
    // Lines per vertical half sample: 1/2 for frame vectors, 1 for field
    // vectors (rows of one field are two lines apart).
    const int64_t lumaTop = 8 * int64_t{c_->lumaY}, chromaTop = 8 * int64_t{c_->chromaY};
    const int64_t scale = fieldVector ? 1 : 2;
    v.y = Clamp(v.y, -scale * (lumaTop + 64), scale * (lumaRows_ - lumaTop + 64));
    v.cy = Clamp(v.cy, -scale * (chromaTop + 64), scale * (chromaRows_ - chromaTop + 64));
  }
  static int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

  SliceContext* c_;
  int64_t ls_, cs_;
  int64_t lumaRows_, chromaRows_;
  MbDestination destination_;
  PredictionLists lists_;
};

// The transmitted vector r of direction s as a frame vector...
template <int Format>
VectorPair FrameVector(const SliceContext* c, int r, int s) {
  return WithChroma<Format>(c->pmv[r][s][0], c->pmv[r][s][1]);
}
// ... as a field vector of a frame picture (the vertical is stored doubled)...
template <int Format>
VectorPair FrameFieldVector(const SliceContext* c, int r, int s) {
  return WithChroma<Format>(c->pmv[r][s][0], c->pmv[r][s][1] >> 1);
}
// ... and in MPEG-1 form: with full_pel set the direction's values are whole
// samples. Luma doubles; the chroma vector is the doubled vector halved,
// which keeps the chroma half sample of an odd vector.
template <int Format>
VectorPair FullPelFrameVector(const SliceContext* c, int s) {
  const VectorPair v = FrameVector<Format>(c, 0, s);
  if constexpr (Format != 1) return v;
  const int flag = (s == 0 ? c->stream->fullPelForwardVector : c->stream->fullPelBackwardVector) != 0 ? 1 : 0;
  if (flag == 0) return v;
  return WithChroma<Format>(v.x * 2, v.y * 2);
}

// --- P pictures ---------------------------------------------------------------------

template <int Format>
void PredictPFrame(SliceContext* c) {
  HandlerState<Format> h(c);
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

template <int Format>
void PredictPField(SliceContext* c) {
  HandlerState<Format> h(c);
  const VideoStream& s = *c->stream;
  switch (c->macroblock.fieldMotionType) {
    case 1: {
      h.Add(FrameVector<Format>(c, 0, 0), true);
      const bool fromCurrent =
          s.secondField != 0 && c->macroblock.motionVerticalFieldSelect[0][0] != s.pictureStructure - 1;
      h.Call(fromCurrent ? &McCalls::fieldFromCurrent : &McCalls::fieldFwd);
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

template <int Format, int Dir>
void PredictBFrame(SliceContext* c) {
  HandlerState<Format> h(c);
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

template <int Format, int Dir>
void PredictBField(SliceContext* c) {
  HandlerState<Format> h(c);
  if (c->macroblock.fieldMotionType == 1) {
    if constexpr (Dir & kFwd) h.Add(FrameVector<Format>(c, 0, 0), true);
    if constexpr (Dir & kBwd) h.Add(FrameVector<Format>(c, 0, 1), true);
    if constexpr (Dir == kFwd) h.Call(&McCalls::fieldFwd);
    if constexpr (Dir == kBwd) h.Call(&McCalls::fieldBwd);
    if constexpr (Dir == kBidir) h.Call(&McCalls::fieldBidir);
    return;
  }
  for (int r = 0; r < 2; ++r) {
    if constexpr (Dir & kFwd) h.Add(FrameVector<Format>(c, r, 0), true);
    if constexpr (Dir & kBwd) h.Add(FrameVector<Format>(c, r, 1), true);
  }
  if constexpr (Dir == kFwd) h.Call(&McCalls::field16x8Fwd);
  if constexpr (Dir == kBwd) h.Call(&McCalls::field16x8Bwd);
  if constexpr (Dir == kBidir) h.Call(&McCalls::field16x8Bidir);
}

}  // namespace

void PredictMbP444Field_Full(SliceContext* c) { PredictPField<3>(c); }
void PredictMbP422Field_Full(SliceContext* c) { PredictPField<2>(c); }
void PredictMbP420Field_Full(SliceContext* c) { PredictPField<1>(c); }
void PredictMbP444Frame_Full(SliceContext* c) { PredictPFrame<3>(c); }
void PredictMbP422Frame_Full(SliceContext* c) { PredictPFrame<2>(c); }
void PredictMbP420Frame_Full(SliceContext* c) { PredictPFrame<1>(c); }

void PredictMbB444FieldFwd_Full(SliceContext* c) { PredictBField<3, kFwd>(c); }
void PredictMbB444FieldBwd_Full(SliceContext* c) { PredictBField<3, kBwd>(c); }
void PredictMbB444FieldBidir_Full(SliceContext* c) { PredictBField<3, kBidir>(c); }
void PredictMbB444FrameFwd_Full(SliceContext* c) { PredictBFrame<3, kFwd>(c); }
void PredictMbB444FrameBwd_Full(SliceContext* c) { PredictBFrame<3, kBwd>(c); }
void PredictMbB444FrameBidir_Full(SliceContext* c) { PredictBFrame<3, kBidir>(c); }
void PredictMbB422FieldFwd_Full(SliceContext* c) { PredictBField<2, kFwd>(c); }
void PredictMbB422FieldBwd_Full(SliceContext* c) { PredictBField<2, kBwd>(c); }
void PredictMbB422FieldBidir_Full(SliceContext* c) { PredictBField<2, kBidir>(c); }
void PredictMbB422FrameFwd_Full(SliceContext* c) { PredictBFrame<2, kFwd>(c); }
void PredictMbB422FrameBwd_Full(SliceContext* c) { PredictBFrame<2, kBwd>(c); }
void PredictMbB422FrameBidir_Full(SliceContext* c) { PredictBFrame<2, kBidir>(c); }
void PredictMbB420FieldFwd_Full(SliceContext* c) { PredictBField<1, kFwd>(c); }
void PredictMbB420FieldBwd_Full(SliceContext* c) { PredictBField<1, kBwd>(c); }
void PredictMbB420FieldBidir_Full(SliceContext* c) { PredictBField<1, kBidir>(c); }
void PredictMbB420FrameFwd_Full(SliceContext* c) { PredictBFrame<1, kFwd>(c); }
void PredictMbB420FrameBwd_Full(SliceContext* c) { PredictBFrame<1, kBwd>(c); }
void PredictMbB420FrameBidir_Full(SliceContext* c) { PredictBFrame<1, kBidir>(c); }

}  // namespace orv
