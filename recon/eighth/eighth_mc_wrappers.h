// The eighth-scale passes of the prediction wrappers, and the skipped-block
// copies, written once for luma and the three chroma formats.
//
// Internal to recon/eighth/. The wrappers (which reference, offset, field
// select and fine pair each pass takes) are recon/mc_wrapper_family.h;
// Scale<K> gives them the passes of component K. At this scale every sample
// of a macroblock mixes all the terms of its rows in one rounding, so a pass
// does not predict: it adds its term plan (reference, source offset,
// fraction and phase) to the Target, and the family's Finish runs the plan:
// it fetches each term's footprint (in place, or an edge-extended copy when
// the vector leaves the reference plane) and calls the kernel once. Field
// vectors are sampled at the phase (select + 2 x fine) & 15: the reference
// field's parity moves the source by a sixteenth of a row of the
// progressive picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/eighth/eighth_mc_components.h"
#include "recon/eighth/eighth_mc_kernels.h"
#include "recon/mc_references.h"
#include "recon/mc_source.h"
#include "recon/mc_wrapper_family.h"
#include "recon/reduced_mc_source.h"

namespace orv::emc {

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

// The reference plane of a component (recon/reduced_mc_source.h).
inline ReducedPlane PlaneOf(const VideoFrame* f, bool chroma, int64_t knownStride, double knownInverse) {
  return MakeReducedPlane(chroma ? f->chroma : f->luma, knownStride, knownInverse);
}

// A macroblock's component and the terms planned for it. Not valid when the
// block would leave the current picture (only a damaged stream's macroblock
// position can put it there); such a block is not predicted at all.
struct Target {
  uint8_t* data;  // the block's first sample
  int64_t stride;
  double inverseStride;  // serves the column here and every term's fetch
  bool fieldPicture;
  bool valid;
  int rows;
  int split;  // 16x8: rows [0, split) take the upper half's plans, the others the lower half's
  int terms;
  TermPlan plans[4];
};

template <const Component& K>
Target MakeTarget(const SliceContext* c, int32_t dst, bool fieldPicture) {
  const int rows = fieldPicture ? K.fieldRows : K.frameRows;
  // The plans are written as the passes add them; the rest is set here.
  Target t;
  t.data = nullptr;
  t.stride = 0;
  t.inverseStride = 0.0;
  t.fieldPicture = fieldPicture;
  t.valid = false;
  t.rows = rows;
  t.split = rows;
  t.terms = 0;
  const VideoFrame* cur = Current(c);
  if (cur == nullptr) return t;
  const VideoPlane& p = K.chroma ? cur->chroma : cur->luma;
  if (p.data == nullptr || p.stride <= 0 || dst < 0) return t;
  const int bytes = K.cols * (K.chroma ? 2 : 1);
  t.stride = p.stride;
  t.inverseStride = 1.0 / static_cast<double>(p.stride);
  const int64_t column = dst - DivideByStride(dst, p.stride, t.inverseStride) * p.stride;
  t.valid = column + bytes <= p.stride && int64_t{dst} + (rows - 1) * p.stride + bytes <= p.size;
  if (t.valid) t.data = p.data + dst;
  return t;
}

// Zeros for the residual of the skipped-macroblock copy.
inline constexpr int16_t kNoResidual[64] = {};

// Predicts the target's block from its plans, kTerms per row group.
template <const Component& K, int kTerms>
void Run(SliceContext* c, const Target& t, const int16_t* residual) {
  constexpr int kUnit = K.chroma ? 2 : 1;
  constexpr int kComps = K.chroma ? 2 : 1;
  constexpr int kBytes = K.cols * kUnit;
  const int groups = t.split < t.rows ? 2 : 1;
  Term terms[2 * kTerms];
  alignas(16) uint8_t scratch[2 * kTerms][kMcScratchBytes];
  for (int g = 0; g < groups; ++g) {
    const int first = g == 0 ? 0 : t.split;
    const int groupRows = g == 0 ? t.split : t.rows - t.split;
    for (int i = 0; i < kTerms; ++i) {
      const TermPlan& s = t.plans[g * kTerms + i];
      if (s.ref == nullptr) return;
      const ReducedPlane reference = PlaneOf(s.ref, K.chroma, t.stride, t.inverseStride);
      const McPlane& plane = reference.plane;
      if (plane.data == nullptr || plane.stride <= 0) return;
      const McSource src =
          FetchReducedSource(plane, reference.inverseStride, s.offset + first * plane.stride, false, kBytes, groupRows,
                             kUnit, (s.fx != 0 ? 2 : 0) | (s.fy != 0 ? 1 : 0), scratch[g * kTerms + i]);
      terms[g * kTerms + i] = Term{src.p, src.step, s.fx, s.fy};
    }
  }
  if (groups == 1) {
    for (int i = 0; i < kTerms; ++i) terms[kTerms + i] = terms[i];
  }
  const ResidualMap& map = t.fieldPicture ? K.field : K.frame;
  if (t.fieldPicture && !K.chroma && InSecondField(c)) {
    PredictBlock<kTerms, K.cols, kUnit, kComps, K.chroma, Rule::AverageWithOld>(terms, t.data, t.stride, residual, map,
                                                                                t.rows, t.split);
  } else {
    PredictBlock<kTerms, K.cols, kUnit, kComps, K.chroma, Rule::Replace>(terms, t.data, t.stride, residual, map, t.rows,
                                                                         t.split);
  }
}

// The passes of one component, for the wrappers of recon/mc_wrapper_family.h.
template <const Component& K>
struct Scale {
  using Target = emc::Target;
  static constexpr int kFieldRows = K.fieldRows;
  // 16x8 in the chroma of 4:2:0: one row per half at this scale, and every
  // row mixes the vectors of both halves.
  static constexpr bool kHalvesMix = K.fieldRows == 2;

  static Target FieldTarget(SliceContext* c, int32_t dst) { return MakeTarget<K>(c, dst, true); }
  static Target FrameTarget(SliceContext* c, int32_t dst) { return MakeTarget<K>(c, dst, false); }
  static bool Valid(const Target& t) { return t.valid; }
  static const VideoFrame* FirstField(const SliceContext* c) { return emc::FirstField(c); }

  static TermPlan FieldTerm(const mcfamily::McVector& v) {
    return TermPlan{v.ref, v.offset, v.fine[0] & 15, (v.select + 2 * (v.fine[1] & 7)) & 15};
  }
  static TermPlan FrameTerm(const mcfamily::McVector& v) {
    return TermPlan{v.ref, v.offset, v.fine[0] & 15, v.fine[1] & 15};
  }
  template <TermPlan (*Plan)(const mcfamily::McVector&)>
  static void Add(Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b) {
    t.plans[t.terms++] = Plan(a);
    if (b != nullptr) t.plans[t.terms++] = Plan(*b);
  }

  // The rows of the second 16x8 half begin a row group of their own.
  static void Field(SliceContext*, Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b, int rowBegin,
                    int) {
    if (rowBegin > 0 && !kHalvesMix) t.split = rowBegin;
    Add<FieldTerm>(t, a, b);
  }
  // A frame row of this scale mixes both fields, so both field vectors
  // contribute to every sample.
  static void FrameField(SliceContext*, Target& t, int, const mcfamily::McVector& a, const mcfamily::McVector* b) {
    Add<FieldTerm>(t, a, b);
  }
  static void Frame(SliceContext*, Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b) {
    Add<FrameTerm>(t, a, b);
  }

  static void Finish(SliceContext* c, Target& t) {
    switch (t.split < t.rows ? t.terms / 2 : t.terms) {
      case 1:
        Run<K, 1>(c, t, c->residual);
        break;
      case 2:
        Run<K, 2>(c, t, c->residual);
        break;
      case 4:
        Run<K, 4>(c, t, c->residual);
        break;
      default:
        break;
    }
  }
};

// --- Skipped macroblocks ------------------------------------------------------

// The co-located block of the forward reference, plus `residual`: the
// skipped copy (kNoResidual) and the zero-vector prediction (the
// macroblock's residual).
template <const Component& K>
void PredictColocated(SliceContext* c, int32_t dst, bool fieldPicture, const int16_t* residual) {
  Target t = MakeTarget<K>(c, dst, fieldPicture);
  if (!t.valid) return;
  t.plans[0] = TermPlan{Forward(c), dst, 0, 0};
  t.terms = 1;
  Run<K, 1>(c, t, residual);
}

// The skipped-macroblock calls of one component, for the named entry points
// (recon/mc_entry_points.h).
template <const Component& K>
struct Skipped {
  static void CopySkippedField(SliceContext* c, int32_t d) { PredictColocated<K>(c, d, true, kNoResidual); }
  static void CopySkippedFrame(SliceContext* c, int32_t d) { PredictColocated<K>(c, d, false, kNoResidual); }
  static void AddZeroMvField(SliceContext* c, int32_t d) { PredictColocated<K>(c, d, true, c->residual); }
  static void AddZeroMvFrame(SliceContext* c, int32_t d) { PredictColocated<K>(c, d, false, c->residual); }
};

}  // namespace orv::emc
