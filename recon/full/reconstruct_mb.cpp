// The full-scale reconstructors: one template over the member's kind (stream
// type, chroma format, P or B, picture structure) with its handlers, copies,
// writer slot and event order; the fourteen named members instantiate it.
#include "recon/full/reconstruct_mb.h"

#include <cstdint>

#include "block/motion_vectors.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "output/mb_output_writers.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/copy_skipped_chroma_block.h"
#include "recon/full/luma_mc.h"
#include "recon/full/predict_handlers.h"
#include "recon/full/reconstruct_positions.h"

namespace orv {

alignas(32) const int16_t ZeroResidualBlock[12 * 64] = {};

namespace {

constexpr uint32_t kEventMacroblockDone = 14;
constexpr uint32_t kEventSkippedMacroblockB = 15;

// When the event (E) and the writer call (W) come relative to the
// reconstruction (R) of a coded macroblock.
enum class Order { kREW, kRWE, kERW };

using CopyFn = void (*)(SliceContext*, int32_t destinationOffset);

struct MemberKind {
  bool mpeg1;
  int format;  // chroma_format 1..3
  bool bPicture;
  bool field;
  int writerSlot;  // within the mode's 48 slots
  Order intraOrder, codedOrder;
  // P members: the handler; B members: forward, backward, bidirectional.
  PredictionHandlerFn predict, forward, backward, bidirectional;
  // P members: skipped copy and zero-vector prediction, luma then chroma.
  CopyFn copyLuma, copyChroma, zeroLuma, zeroChroma;
};

// --- Position -----------------------------------------------------------------------

template <const MemberKind& K>
constexpr int ChromaXStep() { return K.format == 3 ? 4 : 2; }
template <const MemberKind& K>
constexpr int LumaRowStep() { return K.field ? 4 : 2; }
template <const MemberKind& K>
constexpr int ChromaRowStep() { return K.format == 1 ? LumaRowStep<K>() / 2 : LumaRowStep<K>(); }

template <const MemberKind& K>
void SetPositionFromAddress(SliceContext* c, int32_t column, int32_t row) {
  c->lumaX = 2 * column;
  c->chromaX = (K.format == 3 ? 4 : 2) * column;
  c->lumaY = row * LumaRowStep<K>();
  c->chromaY = row * ChromaRowStep<K>();
}

template <const MemberKind& K>
void Advance(SliceContext* c) {
  c->lumaX += 2;
  if (c->lumaX >= c->stream->mbGridWidth) {
    c->lumaX = 0;
    c->chromaX = 0;
    c->lumaY += LumaRowStep<K>();
    c->chromaY += ChromaRowStep<K>();
  } else {
    c->chromaX += ChromaXStep<K>();
  }
}

// The stop test, and the same bound against the planes themselves: a
// macroblock is rebuilt only where all of it lies inside the current
// picture's buffers (the grid and the working frames always agree in a
// sound stream; this keeps a damaged one from writing past them).
template <const MemberKind& K>
bool InsidePicture(const SliceContext* c) {
  const VideoStream& s = *c->stream;
  if (c->lumaY >= s.mbGridHeight) return false;
  const VideoFrame& f = *s.currentFrame;
  const int64_t ls = f.luma.stride, cs = f.chroma.stride;
  const int64_t lines = K.field ? 32 : 16;
  const int64_t chromaLines = K.format == 1 ? lines / 2 : lines;
  const int64_t chromaBytes = K.format == 3 ? 32 : 16;
  return c->lumaX >= 0 && c->lumaY >= 0 && 8 * int64_t{c->lumaX} + 16 <= ls &&
         (8 * int64_t{c->lumaY} + lines) * ls <= f.luma.size && 8 * int64_t{c->chromaX} + chromaBytes <= cs &&
         (8 * int64_t{c->chromaY} + chromaLines) * cs <= f.chroma.size;
}

// --- References -----------------------------------------------------------------------

bool SameGeometry(const VideoFrame* a, const VideoFrame* b) {
  return a->luma.stride == b->luma.stride && a->luma.size == b->luma.size &&
         a->chroma.stride == b->chroma.stride && a->chroma.size == b->chroma.size;
}

// A reference can be predicted from when it exists and has the current
// picture's layout (a size change between sequences could leave an older
// frame behind; its offsets would not match).
bool Usable(const VideoFrame* reference, const VideoFrame* current) {
  return reference != nullptr && SameGeometry(reference, current);
}

// --- Event and writer --------------------------------------------------------------------

void RaiseEvent(SliceContext* c, uint32_t code) {
  const VideoStream& s = *c->stream;
  if (s.userCallback == nullptr) return;
  UserCallbackEvent& e = c->callbackEvent;
  e.eventCode = code;
  e.slice = &c->slice;
  e.macroblock = &c->macroblock;
  e.motionVectors = &c->pmv[0][0][0];
  s.userCallback(&e);
}

template <const MemberKind& K>
void CallWriter(SliceContext* c) {
  if (c->outputPlane[0] == nullptr) return;
  const int32_t mode = c->stream->conversionMode;
  if (mode < 0 || mode > 3) return;
  if (OutputWriterFn writer = MbOutputWriters[48 * mode + K.writerSlot]) writer(c);
}

// --- Prediction ------------------------------------------------------------------------

template <const MemberKind& K>
void PredictB(SliceContext* c) {
  const VideoStream& s = *c->stream;
  const bool fwd = c->lastForward != 0, bwd = c->lastBackward != 0;
  if ((fwd && !Usable(s.forwardReference, s.currentFrame)) || (bwd && !Usable(s.backwardReference, s.currentFrame)))
    return;
  if (fwd && bwd) {
    K.bidirectional(c);
  } else if (fwd) {
    K.forward(c);
  } else if (bwd) {
    K.backward(c);
  }
}

// --- Skipped runs -------------------------------------------------------------------------

// Returns false when the run reached the bottom of the picture.
template <const MemberKind& K>
bool SkippedRunP(SliceContext* c, int64_t count) {
  const VideoStream& s = *c->stream;
  ResetMotionPredictors(c->pmv);
  const bool canCopy = Usable(s.forwardReference, s.currentFrame);
  for (int64_t i = 0; i < count; ++i) {
    if (!InsidePicture<K>(c)) return false;
    if (canCopy) {
      const MbDestination d = DestinationOf(c);
      K.copyLuma(c, d.luma);
      K.copyChroma(c, d.chroma);
    }
    RaiseEvent(c, kEventMacroblockDone);
    CallWriter<K>(c);
    Advance<K>(c);
  }
  return true;
}

template <const MemberKind& K>
bool SkippedRunB(SliceContext* c, int64_t count) {
  MacroblockRecord& mb = c->macroblock;
  c->residual = const_cast<int16_t*>(ZeroResidualBlock);  // only read by the predictions
  const uint8_t savedFrameMotionType = mb.frameMotionType;
  const uint8_t savedFieldMotionType = mb.fieldMotionType;
  const uint8_t savedSelect0 = mb.motionVerticalFieldSelect[0][0];
  const uint8_t savedSelect1 = mb.motionVerticalFieldSelect[0][1];
  if constexpr (K.field) {
    const uint8_t sameParity = static_cast<uint8_t>(c->stream->pictureStructure - 1);
    mb.fieldMotionType = 1;
    mb.motionVerticalFieldSelect[0][0] = mb.motionVerticalFieldSelect[0][1] = sameParity;
  } else {
    mb.frameMotionType = 2;
  }
  for (int64_t i = 0; i < count; ++i) {
    if (!InsidePicture<K>(c)) {
      // The picture ends inside the run. The substituted motion type is
      // left as reported; the residual pointer goes back to the record so
      // that nothing later can mistake the shared zero block for its own.
      c->residual = &mb.coefficients[0][0];
      return false;
    }
    PredictB<K>(c);
    RaiseEvent(c, kEventSkippedMacroblockB);
    CallWriter<K>(c);
    Advance<K>(c);
  }
  c->residual = &mb.coefficients[0][0];
  mb.frameMotionType = savedFrameMotionType;
  mb.fieldMotionType = savedFieldMotionType;
  mb.motionVerticalFieldSelect[0][0] = savedSelect0;
  mb.motionVerticalFieldSelect[0][1] = savedSelect1;
  return true;
}

// --- The member ------------------------------------------------------------------------------

template <const MemberKind& K>
void ReconstructCoded(SliceContext* c) {
  VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  if (mb.macroblockIntra) {
    UpdatePredictorsForIntra(c, !K.mpeg1, K.bPicture);
    if (K.intraOrder == Order::kERW) RaiseEvent(c, kEventMacroblockDone);
    if (s.reconstructIntra != nullptr) s.reconstructIntra(c);
    if (K.intraOrder == Order::kREW) RaiseEvent(c, kEventMacroblockDone);
    CallWriter<K>(c);
    if (K.intraOrder == Order::kRWE) RaiseEvent(c, kEventMacroblockDone);
    return;
  }
  if constexpr (K.bPicture) {
    ReconstructMotionVectors(c);
    PredictB<K>(c);
  } else {
    const bool canPredict = Usable(s.forwardReference, s.currentFrame);
    if (mb.macroblockMotionForward == 0) {
      ResetMotionPredictors(c->pmv);
      if (canPredict) {
        const MbDestination d = DestinationOf(c);
        K.zeroLuma(c, d.luma);
        K.zeroChroma(c, d.chroma);
      }
    } else {
      ReconstructMotionVectors(c);
      if (canPredict) K.predict(c);
    }
  }
  if (K.codedOrder == Order::kREW) RaiseEvent(c, kEventMacroblockDone);
  CallWriter<K>(c);
  if (K.codedOrder == Order::kRWE) RaiseEvent(c, kEventMacroblockDone);
}

template <const MemberKind& K>
void ReconstructMember(SliceContext* c, int mbIndex) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  if (s.currentFrame == nullptr) return;
  if (mbIndex == 0) {
    const int32_t perRow = s.mbGridWidth / 2;
    if (perRow <= 0 || mb.macroblockAddress < 0) return;
    const int32_t row = mb.macroblockAddress / perRow;
    // Below the picture whatever the row step (and no step can overflow).
    if (row >= s.mbGridHeight) return;
    SetPositionFromAddress<K>(c, mb.macroblockAddress % perRow, row);
    ResetMotionPredictors(c->pmv);
  } else {
    Advance<K>(c);
    if (mb.macroblockAddressIncrement > 1) {
      const int64_t count = int64_t{mb.macroblockAddress} - mb.previousMacroblockAddress - 1;
      const bool going = K.bPicture ? SkippedRunB<K>(c, count) : SkippedRunP<K>(c, count);
      if (!going) return;
    }
  }
  if (!InsidePicture<K>(c)) return;
  c->residual = &mb.coefficients[0][0];
  if constexpr (K.bPicture) {
    c->lastBackward = mb.macroblockMotionBackward;
    c->lastForward = mb.macroblockMotionForward;
  }
  ReconstructCoded<K>(c);
}

// --- The fourteen kinds ---------------------------------------------------------------------

constexpr MemberKind kMpeg1P{true,    1,       false,   false,   0,      Order::kREW,
                             Order::kREW, PredictMbP420Frame_Full, nullptr, nullptr, nullptr,
                             CopySkippedLumaFrame_Full, CopySkippedChromaBlockFrame, AddZeroMvLumaFrame_Full,
                             AddZeroMvChroma420Frame_Full};
constexpr MemberKind kMpeg1B{true, 1, true, false, 1, Order::kRWE, Order::kRWE, nullptr,
                             PredictMbB420FrameFwd_Full, PredictMbB420FrameBwd_Full,
                             PredictMbB420FrameBidir_Full, nullptr, nullptr, nullptr, nullptr};

#define ORV_P_KIND(NAME, FMT, FIELD, SLOT, PREDICT, COPYL, COPYC, ZEROL, ZEROC)                              \
  constexpr MemberKind NAME{false,   FMT,     false,   FIELD, SLOT,  Order::kREW, Order::kREW, PREDICT, \
                            nullptr, nullptr, nullptr, COPYL, COPYC, ZEROL,       ZEROC}
#define ORV_B_KIND(NAME, FMT, FIELD, SLOT, INTRA, CODED, FWD, BWD, BIDIR) \
  constexpr MemberKind NAME { false, FMT, true, FIELD, SLOT, INTRA, CODED, nullptr, FWD, BWD, BIDIR, nullptr, nullptr, nullptr, nullptr }

ORV_P_KIND(kP420Frame, 1, false, 0, PredictMbP420Frame_Full, CopySkippedLumaFrame_Full, CopySkippedChromaBlockFrame,
           AddZeroMvLumaFrame_Full, AddZeroMvChroma420Frame_Full);
ORV_P_KIND(kP420Field, 1, true, 6, PredictMbP420Field_Full, CopySkippedLumaField_Full, CopySkippedChromaBlockField,
           AddZeroMvLumaField_Full, AddZeroMvChroma420Field_Full);
ORV_P_KIND(kP422Frame, 2, false, 2, PredictMbP422Frame_Full, CopySkippedLumaFrame_Full,
           CopySkippedChroma422Frame_Full, AddZeroMvLumaFrame_Full, AddZeroMvChroma422Frame_Full);
ORV_P_KIND(kP422Field, 2, true, 8, PredictMbP422Field_Full, CopySkippedLumaField_Full,
           CopySkippedChroma422Field_Full, AddZeroMvLumaField_Full, AddZeroMvChroma422Field_Full);
ORV_P_KIND(kP444Frame, 3, false, 4, PredictMbP444Frame_Full, CopySkippedLumaFrame_Full,
           CopySkippedChroma444Frame_Full, AddZeroMvLumaFrame_Full, AddZeroMvChroma444Frame_Full);
ORV_P_KIND(kP444Field, 3, true, 10, PredictMbP444Field_Full, CopySkippedLumaField_Full,
           CopySkippedChroma444Field_Full, AddZeroMvLumaField_Full, AddZeroMvChroma444Field_Full);

ORV_B_KIND(kB420Frame, 1, false, 1, Order::kERW, Order::kRWE, PredictMbB420FrameFwd_Full,
           PredictMbB420FrameBwd_Full, PredictMbB420FrameBidir_Full);
ORV_B_KIND(kB420Field, 1, true, 7, Order::kERW, Order::kREW, PredictMbB420FieldFwd_Full,
           PredictMbB420FieldBwd_Full, PredictMbB420FieldBidir_Full);
ORV_B_KIND(kB422Frame, 2, false, 3, Order::kERW, Order::kRWE, PredictMbB422FrameFwd_Full,
           PredictMbB422FrameBwd_Full, PredictMbB422FrameBidir_Full);
ORV_B_KIND(kB422Field, 2, true, 9, Order::kERW, Order::kRWE, PredictMbB422FieldFwd_Full,
           PredictMbB422FieldBwd_Full, PredictMbB422FieldBidir_Full);
ORV_B_KIND(kB444Frame, 3, false, 5, Order::kREW, Order::kREW, PredictMbB444FrameFwd_Full,
           PredictMbB444FrameBwd_Full, PredictMbB444FrameBidir_Full);
ORV_B_KIND(kB444Field, 3, true, 11, Order::kREW, Order::kREW, PredictMbB444FieldFwd_Full,
           PredictMbB444FieldBwd_Full, PredictMbB444FieldBidir_Full);
#undef ORV_P_KIND
#undef ORV_B_KIND

}  // namespace

void ReconstructMbMpeg1P_Full(SliceContext* c, int mbIndex) { ReconstructMember<kMpeg1P>(c, mbIndex); }
void ReconstructMbMpeg1B_Full(SliceContext* c, int mbIndex) { ReconstructMember<kMpeg1B>(c, mbIndex); }
void ReconstructMbP420Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP420Frame>(c, mbIndex); }
void ReconstructMbP420Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP420Field>(c, mbIndex); }
void ReconstructMbB420Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB420Frame>(c, mbIndex); }
void ReconstructMbB420Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB420Field>(c, mbIndex); }
void ReconstructMbP422Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP422Frame>(c, mbIndex); }
void ReconstructMbP422Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP422Field>(c, mbIndex); }
void ReconstructMbB422Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB422Frame>(c, mbIndex); }
void ReconstructMbB422Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB422Field>(c, mbIndex); }
void ReconstructMbP444Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP444Frame>(c, mbIndex); }
void ReconstructMbP444Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP444Field>(c, mbIndex); }
void ReconstructMbB444Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB444Frame>(c, mbIndex); }
void ReconstructMbB444Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB444Field>(c, mbIndex); }

void ReconstructSkippedMbsB420Frame_Full(SliceContext* c) {
  const MacroblockRecord& mb = c->macroblock;
  SkippedRunB<kB420Frame>(c, int64_t{mb.macroblockAddress} - mb.previousMacroblockAddress - 1);
}

}  // namespace orv
