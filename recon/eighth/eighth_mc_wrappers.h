// The eighth-scale prediction wrappers, written once for luma and the three
// chroma formats.
//
// Internal to recon/eighth/. A wrapper names the terms of its prediction
// (reference, source offset, fraction and phase of each), the block runs
// them: it checks the destination, fetches each term's footprint (in place,
// or an edge-extended copy when the vector leaves the reference plane) and
// calls the kernel. Field vectors are sampled at the phase
// (select + 2 x fine) & 15: the reference field's parity moves the source by
// a sixteenth of a row of the progressive picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/eighth/eighth_mc_kernels.h"
#include "recon/mc_source.h"
#include "recon/mc_references.h"
#include "recon/reduced_mc_source.h"

namespace orv::emc {

// One component of an eighth-scale macroblock.
struct Component {
  bool chroma;
  int cols;       // samples (luma) or CbCr pairs across: 2, or 1
  int frameRows;  // rows in frame pictures
  int fieldRows;  // rows in field pictures
  ResidualMap frame;
  ResidualMap field;
};

struct TermPlan {
  const VideoFrame* ref;
  int64_t offset;  // the term's source at the macroblock's first row
  int fx, fy;
};

// The picture being decoded as its first field left it: the stream's copy,
// taken before the second field's workers started rewriting the same rows
// (the frame itself only when no copy could be made).
inline const VideoFrame* FirstField(const SliceContext* c) {
  const VideoFrame* copy = c->stream->firstFieldCopy;
  return copy != nullptr ? copy : Current(c);
}

// The forward reference of a field-picture forward prediction: the first
// field of the picture being decoded in the second field of a P picture when
// the select names the other parity.
inline const VideoFrame* ForwardByRule(const SliceContext* c, int select) {
  return ForwardFieldReference(c, select, FirstField(c));
}

inline TermPlan FrameTerm(const VideoFrame* ref, int32_t offset, const int32_t* frac) {
  return TermPlan{ref, offset, frac[0] & 15, frac[1] & 15};
}
inline TermPlan FieldTerm(const VideoFrame* ref, int32_t offset, const int32_t* frac, int select) {
  return TermPlan{ref, offset, frac[0] & 15, (select + 2 * (frac[1] & 7)) & 15};
}

// The reference plane of a component (recon/reduced_mc_source.h).
inline ReducedPlane PlaneOf(const VideoFrame* f, bool chroma, int64_t knownStride, double knownInverse) {
  return MakeReducedPlane(chroma ? f->chroma : f->luma, knownStride, knownInverse);
}

// Zeros for the residual of the skipped-macroblock copy.
inline constexpr int16_t kNoResidual[64] = {};

// Predicts the macroblock's component at dst from kTerms terms per row
// group; rows below `split` take plans[0 .. kTerms), the rest the following
// kTerms. residual NULL means none (skipped copy).
template <const Component& K, int kTerms>
void Run(SliceContext* c, const TermPlan* plans, int32_t dst, bool fieldPicture, int split, const int16_t* residual) {
  constexpr int kUnit = K.chroma ? 2 : 1;
  constexpr int kComps = K.chroma ? 2 : 1;
  const VideoFrame* cur = Current(c);
  if (cur == nullptr) return;
  const VideoPlane& target = K.chroma ? cur->chroma : cur->luma;
  const int rows = fieldPicture ? K.fieldRows : K.frameRows;
  const int bytes = K.cols * kUnit;
  const int64_t stride = target.stride;
  if (target.data == nullptr || stride <= 0 || dst < 0) return;
  // The reciprocal serves the column here and every term's fetch.
  const double inverse = 1.0 / static_cast<double>(stride);
  const int64_t column = dst - DivideByStride(dst, stride, inverse) * stride;
  if (column + bytes > stride || int64_t{dst} + (rows - 1) * stride + bytes > target.size) return;

  const int groups = split < rows ? 2 : 1;
  Term terms[2 * kTerms];
  alignas(16) uint8_t scratch[2 * kTerms][kMcScratchBytes];
  for (int g = 0; g < groups; ++g) {
    const int first = g == 0 ? 0 : split;
    const int groupRows = g == 0 ? split : rows - split;
    for (int i = 0; i < kTerms; ++i) {
      const TermPlan& s = plans[g * kTerms + i];
      if (s.ref == nullptr) return;
      const ReducedPlane reference = PlaneOf(s.ref, K.chroma, stride, inverse);
      const McPlane& plane = reference.plane;
      if (plane.data == nullptr || plane.stride <= 0) return;
      const double inv = reference.inverseStride;
      const McSource src =
          FetchReducedSource(plane, inv, s.offset + first * plane.stride, false, bytes, groupRows, kUnit,
                            (s.fx != 0 ? 2 : 0) | (s.fy != 0 ? 1 : 0), scratch[g * kTerms + i]);
      terms[g * kTerms + i] = Term{src.p, src.step, s.fx, s.fy};
    }
  }
  if (groups == 1) {
    for (int i = 0; i < kTerms; ++i) terms[kTerms + i] = terms[i];
  }
  uint8_t* d = target.data + dst;
  const int16_t* res = residual != nullptr ? residual : kNoResidual;
  const ResidualMap& map = fieldPicture ? K.field : K.frame;
  if (fieldPicture && !K.chroma && InSecondField(c)) {
    PredictBlock<kTerms, K.cols, kUnit, kComps, K.chroma, Rule::AverageWithOld>(terms, d, stride, res, map, rows,
                                                                                 split);
  } else {
    PredictBlock<kTerms, K.cols, kUnit, kComps, K.chroma, Rule::Replace>(terms, d, stride, res, map, rows, split);
  }
}

// --- Field pictures ------------------------------------------------------------

template <const Component& K>
void FieldFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* frac) {
  const int sel = Select(c, 0, 0);
  const TermPlan t[1] = {FieldTerm(ForwardByRule(c, sel), offset, frac, sel)};
  Run<K, 1>(c, t, dst, true, K.fieldRows, c->residual);
}
template <const Component& K>
void FieldBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* frac) {
  const TermPlan t[1] = {FieldTerm(Backward(c), offset, frac, Select(c, 0, 1))};
  Run<K, 1>(c, t, dst, true, K.fieldRows, c->residual);
}
template <const Component& K>
void FieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const TermPlan t[2] = {FieldTerm(Forward(c), offsets[0], frac, Select(c, 0, 0)),
                         FieldTerm(Backward(c), offsets[1], frac + 2, Select(c, 0, 1))};
  Run<K, 2>(c, t, dst, true, K.fieldRows, c->residual);
}

// 16x8: the upper rows from the first vector, the lower rows from the
// second. The chroma of 4:2:0 (one row per half at this scale) mixes both
// vectors in every row instead.
template <const Component& K>
void Field16x8(SliceContext* c, const TermPlan& upper, const TermPlan& lower, int32_t dst) {
  const TermPlan t[2] = {upper, lower};
  if (K.fieldRows == 2) {
    Run<K, 2>(c, t, dst, true, K.fieldRows, c->residual);
  } else {
    Run<K, 1>(c, t, dst, true, K.fieldRows / 2, c->residual);
  }
}
template <const Component& K>
void Field16x8Fwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const int s0 = Select(c, 0, 0), s1 = Select(c, 1, 0);
  Field16x8<K>(c, FieldTerm(ForwardByRule(c, s0), offsets[0], frac, s0),
               FieldTerm(ForwardByRule(c, s1), offsets[1], frac + 2, s1), dst);
}
template <const Component& K>
void Field16x8Bwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  Field16x8<K>(c, FieldTerm(Backward(c), offsets[0], frac, Select(c, 0, 1)),
               FieldTerm(Backward(c), offsets[1], frac + 2, Select(c, 1, 1)), dst);
}
// Offsets and pairs: forward upper, backward upper, forward lower, backward lower.
template <const Component& K>
void Field16x8Bidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const TermPlan t[4] = {FieldTerm(Forward(c), offsets[0], frac, Select(c, 0, 0)),
                         FieldTerm(Backward(c), offsets[1], frac + 2, Select(c, 0, 1)),
                         FieldTerm(Forward(c), offsets[2], frac + 4, Select(c, 1, 0)),
                         FieldTerm(Backward(c), offsets[3], frac + 6, Select(c, 1, 1))};
  if (K.fieldRows == 2) {
    Run<K, 4>(c, t, dst, true, K.fieldRows, c->residual);
  } else {
    Run<K, 2>(c, t, dst, true, K.fieldRows / 2, c->residual);
  }
}
// Both terms from the forward reference, at the phases of the field's own
// parity and of the other one.
template <const Component& K>
void FieldDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const int parity = CurrentFieldParity(c) & 1;
  const TermPlan t[2] = {FieldTerm(Forward(c), offsets[0], frac, parity),
                         FieldTerm(Forward(c), offsets[1], frac + 2, 1 - parity)};
  Run<K, 2>(c, t, dst, true, K.fieldRows, c->residual);
}

template <const Component& K>
void CopySkippedField(SliceContext* c, int32_t dst) {
  const TermPlan t[1] = {TermPlan{Forward(c), dst, 0, 0}};
  Run<K, 1>(c, t, dst, true, K.fieldRows, nullptr);
}
template <const Component& K>
void AddZeroMvField(SliceContext* c, int32_t dst) {
  const TermPlan t[1] = {TermPlan{Forward(c), dst, 0, 0}};
  Run<K, 1>(c, t, dst, true, K.fieldRows, c->residual);
}

// --- Frame pictures --------------------------------------------------------------

template <const Component& K>
void FrameFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* frac) {
  const TermPlan t[1] = {FrameTerm(Forward(c), offset, frac)};
  Run<K, 1>(c, t, dst, false, K.frameRows, c->residual);
}
template <const Component& K>
void FrameBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* frac) {
  const TermPlan t[1] = {FrameTerm(Backward(c), offset, frac)};
  Run<K, 1>(c, t, dst, false, K.frameRows, c->residual);
}
template <const Component& K>
void FrameBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const TermPlan t[2] = {FrameTerm(Forward(c), offsets[0], frac), FrameTerm(Backward(c), offsets[1], frac + 2)};
  Run<K, 2>(c, t, dst, false, K.frameRows, c->residual);
}
// Field prediction in a frame picture: a frame row of this scale mixes both
// fields, so both field vectors contribute to every sample.
template <const Component& K>
void FrameFieldOneDirection(SliceContext* c, const VideoFrame* ref, int direction, const int32_t* offsets, int32_t dst,
                            const int32_t* frac) {
  const TermPlan t[2] = {FieldTerm(ref, offsets[0], frac, Select(c, 0, direction)),
                         FieldTerm(ref, offsets[1], frac + 2, Select(c, 1, direction))};
  Run<K, 2>(c, t, dst, false, K.frameRows, c->residual);
}
template <const Component& K>
void FrameFieldFwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  FrameFieldOneDirection<K>(c, Forward(c), 0, offsets, dst, frac);
}
template <const Component& K>
void FrameFieldBwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  FrameFieldOneDirection<K>(c, Backward(c), 1, offsets, dst, frac);
}
// Offsets and pairs: forward top, backward top, forward bottom, backward bottom.
template <const Component& K>
void FrameFieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const TermPlan t[4] = {FieldTerm(Forward(c), offsets[0], frac, Select(c, 0, 0)),
                         FieldTerm(Backward(c), offsets[1], frac + 2, Select(c, 0, 1)),
                         FieldTerm(Forward(c), offsets[2], frac + 4, Select(c, 1, 0)),
                         FieldTerm(Backward(c), offsets[3], frac + 6, Select(c, 1, 1))};
  Run<K, 4>(c, t, dst, false, K.frameRows, c->residual);
}
// Offsets and pairs: top from top, top from bottom, bottom from bottom,
// bottom from top; all from the forward reference.
template <const Component& K>
void FrameDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* frac) {
  const VideoFrame* f = Forward(c);
  const TermPlan t[4] = {FieldTerm(f, offsets[0], frac, 0), FieldTerm(f, offsets[1], frac + 2, 1),
                         FieldTerm(f, offsets[2], frac + 4, 1), FieldTerm(f, offsets[3], frac + 6, 0)};
  Run<K, 4>(c, t, dst, false, K.frameRows, c->residual);
}

template <const Component& K>
void CopySkippedFrame(SliceContext* c, int32_t dst) {
  const TermPlan t[1] = {TermPlan{Forward(c), dst, 0, 0}};
  Run<K, 1>(c, t, dst, false, K.frameRows, nullptr);
}
template <const Component& K>
void AddZeroMvFrame(SliceContext* c, int32_t dst) {
  const TermPlan t[1] = {TermPlan{Forward(c), dst, 0, 0}};
  Run<K, 1>(c, t, dst, false, K.frameRows, c->residual);
}

}  // namespace orv::emc
