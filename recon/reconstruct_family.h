// The macroblock reconstructors of every scale: one driver template over the
// member's kind, which the fourteen named members of each scale instantiate.
//
// The driver keeps the position in lumaX, lumaY, chromaX, chromaY (from the
// address for the slice's first macroblock, by steps after that), rebuilds
// the run of skipped macroblocks in front of the coded one, then the coded
// macroblock: intra through the scale's intra layer, else vectors and a
// prediction handler (PredictInter). Every skipped macroblock goes
// reconstruction, event, writer; the coded macroblock's step (Coded, below)
// is the scale's: the reduced scales use ReconstructCoded, which goes
// reconstruction, event, writer as well, while the full scale keeps the
// member's own event/writer order (the full scale's reconstruct_mb.cpp).
//
// What the scales change is in the kind:
//   - the samples per position unit (full 8, half 4, quarter 2, eighth 1),
//     which bounds the macroblock against the planes;
//   - the residual of a coded macroblock (the half and quarter scales'
//     reducedResidual, the full and eighth scales' coefficients area where
//     the block layer leaves it) and of a skipped B macroblock: with
//     reducedResidual each skipped macroblock gets the worker's own
//     skipResidual, cleared (the quarter-scale bidirectional prediction
//     accumulates into its residual); the full and eighth scales never
//     write theirs and read the shared ZeroResidualBlock;
//   - the intra layer, the handlers, copies and writer slots.
// The helpers take the kind as `const auto&`, so that a scale can extend
// the record with what only its own coded step reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "block/motion_vectors.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "output/mb_output_writers.h"
#include "recon/reconstruct_positions.h"
#include "recon/zero_residual.h"

namespace orv::family {

inline constexpr uint32_t kEventMacroblockDone = 14;
inline constexpr uint32_t kEventSkippedMacroblockB = 15;

using HandlerFn = void (*)(SliceContext*);
using CopyFn = void (*)(SliceContext*, int32_t destinationOffset);
using DestinationFn = MbDestination (*)(const SliceContext*);

enum class CodedResidual { kReducedResidual, kCoefficients };

struct MemberKind {
  bool mpeg1;
  int format;  // chroma_format 1..3
  bool bPicture;
  bool field;
  int multiplier;  // samples per position unit
  bool parityRow;  // field pictures: rows of one field, two apart, from the parity's row
  CodedResidual residual;
  int writerSlot;  // within the conversion mode's 48 slots
  HandlerFn intra;
  // P members: the handler; B members: forward, backward, bidirectional.
  HandlerFn predict, forward, backward, bidirectional;
  // P members: skipped copy and zero-vector prediction, luma then chroma.
  CopyFn copyLuma, copyChroma, zeroLuma, zeroChroma;
  DestinationFn destination;
};

// --- Position -----------------------------------------------------------------------

template <const auto& K>
constexpr int LumaRowStep() {
  return K.field ? 4 : 2;
}
template <const auto& K>
constexpr int ChromaRowStep() {
  return K.format == 1 ? LumaRowStep<K>() / 2 : LumaRowStep<K>();
}

template <const auto& K>
void SetPositionFromAddress(SliceContext* c, int32_t column, int32_t row) {
  c->lumaX = 2 * column;
  c->chromaX = (K.format == 3 ? 4 : 2) * column;
  c->lumaY = row * LumaRowStep<K>();
  c->chromaY = row * ChromaRowStep<K>();
}

template <const auto& K>
void Advance(SliceContext* c) {
  c->lumaX += 2;
  if (c->lumaX >= c->stream->mbGridWidth) {
    c->lumaX = 0;
    c->chromaX = 0;
    c->lumaY += LumaRowStep<K>();
    c->chromaY += ChromaRowStep<K>();
  } else {
    c->chromaX += K.format == 3 ? 4 : 2;
  }
}

// A macroblock at this position lies wholly inside the current picture's
// buffers (a sound stream's grid always fits the working frames; this keeps
// a damaged one from writing past them).
template <const auto& K>
bool InsideFrame(const VideoStream& s, int32_t lumaX, int32_t lumaY, int32_t chromaX, int32_t chromaY) {
  const VideoFrame& f = *s.currentFrame;
  const int64_t m = K.multiplier;
  const int64_t ls = f.luma.stride, cs = f.chroma.stride;
  const int64_t lines = (K.field ? 4 : 2) * m;
  const int64_t chromaLines = K.format == 1 ? lines / 2 : lines;
  const int64_t chromaBytes = (K.format == 3 ? 4 : 2) * m;
  return lumaX >= 0 && lumaY >= 0 && m * int64_t{lumaX} + 2 * m <= ls &&
         (m * int64_t{lumaY} + lines) * ls <= f.luma.size && m * int64_t{chromaX} + chromaBytes <= cs &&
         (m * int64_t{chromaY} + chromaLines) * cs <= f.chroma.size;
}

// Whether the last position a slice can reach fits, and with it (the bound
// grows with every coordinate) every position of the grid: positions start
// at whole macroblocks of the address and only step by Advance, so lumaX
// stays even and below mbGridWidth, lumaY a multiple of the row step, and
// the chroma position follows the luma one.
template <const auto& K>
bool GridFitsPicture(const VideoStream& s) {
  if (s.mbGridWidth <= 0 || s.mbGridHeight <= 0) return false;
  const int32_t lumaX = (s.mbGridWidth - 1) & ~1;
  const int32_t rows = (s.mbGridHeight - 1) / LumaRowStep<K>();
  return InsideFrame<K>(s, lumaX, rows * LumaRowStep<K>(), K.format == 3 ? 2 * lumaX : lumaX,
                        rows * ChromaRowStep<K>());
}

// The stop test, and the same bound against the planes themselves: a
// macroblock is rebuilt only where all of it lies inside the current
// picture's buffers. `gridFits` (GridFitsPicture) reduces the bound to the
// grid's.
template <const auto& K>
inline __attribute__((always_inline)) bool InsidePicture(const SliceContext* c, bool gridFits) {
  const VideoStream& s = *c->stream;
  // A grid that fits is not empty: each bound is one unsigned compare.
  if (gridFits)
    return uint32_t(c->lumaY) < uint32_t(s.mbGridHeight) && uint32_t(c->lumaX) < uint32_t(s.mbGridWidth);
  if (c->lumaY >= s.mbGridHeight) return false;
  return InsideFrame<K>(s, c->lumaX, c->lumaY, c->chromaX, c->chromaY);
}

// --- References -----------------------------------------------------------------------

// A reference can be predicted from when it exists and has the current
// picture's layout (a size change between sequences could leave an older
// frame behind; its offsets would not match).
inline bool Usable(const VideoFrame* reference, const VideoFrame* current) {
  return reference != nullptr && reference->luma.stride == current->luma.stride &&
         reference->luma.size == current->luma.size && reference->chroma.stride == current->chroma.stride &&
         reference->chroma.size == current->chroma.size;
}

// The references do not change within a picture, so the reconstructor
// checks them once per slice (SliceContext.referencesUsable) rather than
// per macroblock.
inline constexpr uint8_t kForwardUsable = 1, kBackwardUsable = 2;
inline uint8_t UsableReferences(const VideoStream& s) {
  return uint8_t((Usable(s.forwardReference, s.currentFrame) ? kForwardUsable : 0) |
                 (Usable(s.backwardReference, s.currentFrame) ? kBackwardUsable : 0));
}

// --- Residual ---------------------------------------------------------------------------

template <const auto& K>
int16_t* CodedResidualOf(SliceContext* c) {
  if constexpr (K.residual == CodedResidual::kReducedResidual) return c->reducedResidual;
  return &c->macroblock.coefficients[0][0];
}

// The zero residual of one skipped B macroblock.
template <const auto& K>
int16_t* SkippedResidual(SliceContext* c) {
  if constexpr (K.residual == CodedResidual::kReducedResidual) {
    // M x M values per block (quarter 2 x 2, half 4 x 4), for the format's
    // 6, 8 or 12 blocks.
    constexpr size_t kValues = size_t{K.multiplier} * K.multiplier * ((1u << K.format) + 4);
    static_assert(kValues <= sizeof c->skipResidual / sizeof c->skipResidual[0]);
    std::fill_n(c->skipResidual, kValues, int16_t{0});
    return c->skipResidual;
  } else {
    return const_cast<int16_t*>(ZeroResidualBlock);  // only read at this scale
  }
}

// --- Event and writer --------------------------------------------------------------------

inline void RaiseEvent(SliceContext* c, uint32_t code) {
  const VideoStream& s = *c->stream;
  if (s.userCallback == nullptr) return;
  UserCallbackEvent& e = c->callbackEvent;
  e.eventCode = code;
  e.slice = &c->slice;
  e.macroblock = &c->macroblock;
  e.motionVectors = &c->pmv[0][0][0];
  s.userCallback(&e);
}

template <const auto& K>
void CallWriter(SliceContext* c) {
  if (c->outputPlane[0] == nullptr) return;
  const int32_t mode = c->stream->conversionMode;
  if (mode < 0 || mode > 3) return;
  if (OutputWriterFn writer = MbOutputWriters[48 * mode + K.writerSlot]) writer(c);
}

// --- Prediction ------------------------------------------------------------------------

// The coded macroblock's vectors into pmv: those the header reader already
// reconstructed (engine/macroblock_header.h), or from the record's codes.
inline void TakeMacroblockVectors(SliceContext* c) {
  if (c->parsedPmvReady) {
    std::memcpy(c->pmv, c->parsedPmv, sizeof c->pmv);
  } else {
    ReconstructMotionVectors(c);
  }
}

// `usable`: UsableReferences of the picture.
template <const auto& K>
void PredictB(SliceContext* c, uint8_t usable) {
  const bool fwd = c->lastForward != 0, bwd = c->lastBackward != 0;
  const unsigned needed = (fwd ? kForwardUsable : 0u) | (bwd ? kBackwardUsable : 0u);
  if ((needed & ~unsigned{usable}) != 0) return;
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
template <const auto& K>
bool SkippedRunP(SliceContext* c, int64_t count, bool gridFits, uint8_t usable) {
  ResetMotionPredictors(c->pmv);
  const bool canCopy = (usable & kForwardUsable) != 0;
  for (int64_t i = 0; i < count; ++i) {
    if (!InsidePicture<K>(c, gridFits)) return false;
    if (canCopy) {
      const MbDestination d = K.destination(c);
      K.copyLuma(c, d.luma);
      K.copyChroma(c, d.chroma);
    }
    RaiseEvent(c, kEventMacroblockDone);
    CallWriter<K>(c);
    Advance<K>(c);
  }
  return true;
}

template <const auto& K>
bool SkippedRunB(SliceContext* c, int64_t count, bool gridFits, uint8_t usable) {
  MacroblockRecord& mb = c->macroblock;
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
  bool going = true;
  for (int64_t i = 0; i < count; ++i) {
    if (!InsidePicture<K>(c, gridFits)) {
      going = false;
      break;
    }
    c->residual = SkippedResidual<K>(c);
    PredictB<K>(c, usable);
    RaiseEvent(c, kEventSkippedMacroblockB);
    CallWriter<K>(c);
    Advance<K>(c);
  }
  c->residual = CodedResidualOf<K>(c);
  if (!going) return false;  // the picture ends inside the run; the substituted motion type stays as reported
  mb.frameMotionType = savedFrameMotionType;
  mb.fieldMotionType = savedFieldMotionType;
  mb.motionVerticalFieldSelect[0][0] = savedSelect0;
  mb.motionVerticalFieldSelect[0][1] = savedSelect1;
  return true;
}

// --- The member ------------------------------------------------------------------------------

// A coded macroblock that is not intra: its vectors and its prediction (P
// without a forward vector: predictors reset, zero-vector prediction).
// Forced inline: it is the body of every coded step, not a call of its own.
template <const auto& K>
inline __attribute__((always_inline)) void PredictInter(SliceContext* c) {
  MacroblockRecord& mb = c->macroblock;
  if constexpr (K.bPicture) {
    TakeMacroblockVectors(c);
    PredictB<K>(c, c->referencesUsable);
  } else {
    const bool canPredict = (c->referencesUsable & kForwardUsable) != 0;
    if (mb.macroblockMotionForward == 0) {
      ResetMotionPredictors(c->pmv);
      if (canPredict) {
        const MbDestination d = K.destination(c);
        K.zeroLuma(c, d.luma);
        K.zeroChroma(c, d.chroma);
      }
    } else {
      TakeMacroblockVectors(c);
      if (canPredict) K.predict(c);
    }
  }
}

template <const auto& K>
void ReconstructCoded(SliceContext* c) {
  if (c->macroblock.macroblockIntra) {
    UpdatePredictorsForIntra(c, !K.mpeg1, K.bPicture);
    K.intra(c);
  } else {
    PredictInter<K>(c);
  }
  RaiseEvent(c, kEventMacroblockDone);
  CallWriter<K>(c);
}

// One member: position, skipped run, then Coded for the coded macroblock.
template <const auto& K, void (*Coded)(SliceContext*) = ReconstructCoded<K>>
void ReconstructMember(SliceContext* c, int mbIndex) {
  const VideoStream& s = *c->stream;
  MacroblockRecord& mb = c->macroblock;
  if (s.currentFrame == nullptr) return;
  c->residual = CodedResidualOf<K>(c);
  if (mbIndex == 0) {
    // The picture and its grid stay as they are for the rest of the slice.
    c->gridFitsPicture = GridFitsPicture<K>(s);
    c->referencesUsable = UsableReferences(s);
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
      const bool fits = c->gridFitsPicture != 0;
      const uint8_t usable = c->referencesUsable;
      const bool going =
          K.bPicture ? SkippedRunB<K>(c, count, fits, usable) : SkippedRunP<K>(c, count, fits, usable);
      if (!going) return;
    }
  }
  if (!InsidePicture<K>(c, c->gridFitsPicture != 0)) return;
  if constexpr (K.bPicture) {
    c->lastForward = mb.macroblockMotionForward;
    c->lastBackward = mb.macroblockMotionBackward;
  }
  Coded(c);
}

// The skipped run of a 4:2:0 frame B picture (MPEG-1 B pictures share it),
// the position standing on the first skipped macroblock.
template <const auto& K>
void ReconstructSkippedRunB(SliceContext* c) {
  const MacroblockRecord& mb = c->macroblock;
  SkippedRunB<K>(c, int64_t{mb.macroblockAddress} - mb.previousMacroblockAddress - 1, false,
                 UsableReferences(*c->stream));
}

}  // namespace orv::family
