// The quarter-scale passes of the prediction wrappers, and the skipped-block
// copies, written once for luma and the three chroma formats.
//
// Internal to recon/quarter/. The wrappers (which reference, offset, field
// select and fine pair each pass takes) are recon/mc_wrapper_family.h;
// Scale<K> gives them the passes of component K: a pass places the source
// (the handler's offset, the field select's row and the whole sample of the
// fine horizontal part), fetches the footprint (in place, or an
// edge-extended copy when the vector leaves the reference plane) and runs
// the kernel over the component's block. The named entry points in
// quarter_luma_mc.cpp and quarter_chroma_mc.cpp instantiate the family with
// Scale<K> and the skipped calls with Skipped<K>.
//
// Arguments (byte offsets, signed):
//   offset(s)    made by the handler from the macroblock position and the
//                coarse vector parts; never include a field select
//   dst          the macroblock in the current picture; in field pictures
//                it includes the row of the field's parity
//   fine         (fx 0..15, fy) pairs, one per offset; fy 0..15 for frame
//                prediction, 0..7 for field vectors
// All working pictures of a stream share one geometry; each reference is
// still bounded by its own plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/mc_source.h"
#include "recon/mc_references.h"
#include "recon/mc_wrapper_family.h"
#include "recon/reduced_mc_source.h"
#include "recon/quarter/quarter_mc_components.h"
#include "recon/quarter/quarter_mc_kernels.h"
#include "recon/quarter/quarter_mc_kernels_sse2.h"

namespace orv::qmc {

// The reference plane of a component (recon/reduced_mc_source.h).
inline ReducedPlane PlaneOf(const VideoFrame* f, bool chroma, int64_t knownStride, double knownInverse) {
  return MakeReducedPlane(chroma ? f->chroma : f->luma, knownStride, knownInverse);
}

// Where a macroblock's component is written. Not valid when the block would
// leave the current picture (only a damaged stream's macroblock position can
// put it there); such a block is not predicted at all.
struct Target {
  uint8_t* data;   // the plane
  int64_t offset;  // the block's first sample
  int64_t column;  // its byte column
  int64_t stride;
  double inverseStride;
  bool valid;
};

template <const Component& K>
Target MakeTarget(const SliceContext* c, int32_t offset, bool fieldPicture) {
  const VideoFrame* f = Current(c);
  Target t{nullptr, offset, 0, 0, 0.0, false};
  if (f == nullptr) return t;
  const VideoPlane& p = K.chroma ? f->chroma : f->luma;
  if (p.data == nullptr || p.stride <= 0 || offset < 0) return t;
  const int lines = fieldPicture ? 2 * K.fieldRows - 1 : K.frameRows;
  const int bytes = K.cols * (K.chroma ? 2 : 1);
  t.data = p.data;
  t.stride = p.stride;
  t.inverseStride = 1.0 / static_cast<double>(p.stride);
  t.column = offset - DivideByStride(offset, p.stride, t.inverseStride) * p.stride;
  t.valid = t.column + bytes <= p.stride && int64_t{offset} + int64_t{lines - 1} * p.stride + bytes <= p.size;
  return t;
}

// One pass of a prediction. `offset` addresses block row 0 in the reference
// (select and whole sample included); `dstOffset` block row 0 in the current
// picture, rows dstLines lines apart; rows [rowBegin, rowBegin + rows) are
// predicted. frameRows passes always start at row 0 and cover whole pairs.
template <const Component& K, Op op, bool frameRows>
void Pass(const VideoFrame* ref, int64_t offset, int fx, int fy, const Target& t, int64_t dstOffset, int dstLines,
          int16_t* res, const ResidualMap& map, int rowBegin, int rows) {
  constexpr int kUnit = K.chroma ? 2 : 1;
  constexpr int kComps = K.chroma ? 2 : 1;
  if (ref == nullptr) return;
  const ReducedPlane reference = PlaneOf(ref, K.chroma, t.stride, t.inverseStride);
  const McPlane& plane = reference.plane;
  if (plane.data == nullptr || plane.stride <= 0) return;
  const double inverse = reference.inverseStride;
  alignas(16) uint8_t scratch[kMcScratchBytes];
  const ptrdiff_t dstStep = static_cast<ptrdiff_t>(dstLines * t.stride);
  if constexpr (frameRows) {
    const RowSpan span = SpanOf(fy);
    const int pairs = rows / 2;
    const McSource s = FetchReducedSource(plane, inverse, offset + span.first * plane.stride, false,
                                         K.cols * kUnit, 2 * (pairs - 1) + span.count, kUnit, fx != 0 ? 2 : 0,
                                         scratch);
    uint8_t* dst = op == Op::Accumulate ? nullptr : t.data + dstOffset;
    FrameRowsKernelSse2<op, K.cols, kUnit, kComps>(s.p, s.step, dst, dstStep, res, map, pairs, fx, fy);
  } else {
    const int64_t rowBytes = 2 * plane.stride;
    const McSource s = FetchReducedSource(plane, inverse, offset + rowBegin * rowBytes, true,
                                         K.cols * kUnit, rows, kUnit, (fx != 0 ? 2 : 0) | (fy != 0 ? 1 : 0), scratch);
    uint8_t* dst = op == Op::Accumulate ? nullptr : t.data + dstOffset + rowBegin * dstStep;
    FieldRowsKernelSse2<op, K.cols, kUnit, kComps>(s.p, s.step, dst, dstStep, res, map, rowBegin, rows, fx, fy);
  }
}

// The reference position of one vector: the handler's offset, the field
// select's row and the whole sample of the fine horizontal part.
template <const Component& K>
inline int64_t Source(const Target& t, int32_t offset, int select, const int32_t* fine) {
  return int64_t{offset} + select * t.stride + int64_t{(fine[0] & 15) >> 3} * (K.chroma ? 2 : 1);
}
inline int Fx(const int32_t* fine) { return fine[0] & 7; }
inline int FyFrame(const int32_t* fine) { return fine[1] & 15; }
inline int FyField(const int32_t* fine) { return fine[1] & 7; }

template <const Component& K>
inline int16_t* Residual(SliceContext* c) {
  return c->residual + K.resBase;
}

// --- Passes ------------------------------------------------------------------

// One field of a frame macroblock (0 top: the even rows, 1 bottom: the odd
// rows) from a vector of one reference field.
template <const Component& K, Op op>
void FrameFieldPass(SliceContext* c, const Target& t, int outputField, const VideoFrame* ref, int32_t offset,
                    int select, const int32_t* fine, int32_t dst) {
  Pass<K, op, false>(ref, Source<K>(t, offset, select, fine), Fx(fine), FyField(fine), t,
                     int64_t{dst} + outputField * t.stride, 2, Residual<K>(c) + 2 * outputField, K.frameField, 0,
                     K.frameRows / 2);
}

template <const Component& K, Op op>
void FieldPass(SliceContext* c, const Target& t, const VideoFrame* ref, int32_t offset, int select,
               const int32_t* fine, int32_t dst, int rowBegin, int rows) {
  Pass<K, op, false>(ref, Source<K>(t, offset, select, fine), Fx(fine), FyField(fine), t, dst, 2, Residual<K>(c),
                     K.field, rowBegin, rows);
}

// The passes of one component, for the wrappers of recon/mc_wrapper_family.h:
// one vector puts, two accumulate the first and average in the second.
template <const Component& K>
struct Scale {
  struct Target {
    qmc::Target rows;
    int32_t dst;
  };
  static constexpr int kFieldRows = K.fieldRows;
  static Target FieldTarget(SliceContext* c, int32_t dst) { return Target{MakeTarget<K>(c, dst, true), dst}; }
  static Target FrameTarget(SliceContext* c, int32_t dst) { return Target{MakeTarget<K>(c, dst, false), dst}; }
  static bool Valid(const Target& t) { return t.rows.valid; }

  static void Field(SliceContext* c, const Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b,
                    int rowBegin, int rows) {
    if (b == nullptr) {
      FieldPass<K, Op::Put>(c, t.rows, a.ref, a.offset, a.select, a.fine, t.dst, rowBegin, rows);
      return;
    }
    FieldPass<K, Op::Accumulate>(c, t.rows, a.ref, a.offset, a.select, a.fine, t.dst, rowBegin, rows);
    FieldPass<K, Op::Average>(c, t.rows, b->ref, b->offset, b->select, b->fine, t.dst, rowBegin, rows);
  }
  static void FrameField(SliceContext* c, const Target& t, int outputField, const mcfamily::McVector& a,
                         const mcfamily::McVector* b) {
    if (b == nullptr) {
      FrameFieldPass<K, Op::Put>(c, t.rows, outputField, a.ref, a.offset, a.select, a.fine, t.dst);
      return;
    }
    FrameFieldPass<K, Op::Accumulate>(c, t.rows, outputField, a.ref, a.offset, a.select, a.fine, t.dst);
    FrameFieldPass<K, Op::Average>(c, t.rows, outputField, b->ref, b->offset, b->select, b->fine, t.dst);
  }
  template <Op op>
  static void FramePass(SliceContext* c, const Target& t, const mcfamily::McVector& v) {
    Pass<K, op, true>(v.ref, Source<K>(t.rows, v.offset, 0, v.fine), Fx(v.fine), FyFrame(v.fine), t.rows, t.dst, 1,
                      Residual<K>(c), K.frame, 0, K.frameRows);
  }
  static void Frame(SliceContext* c, const Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b) {
    if (b == nullptr) {
      FramePass<Op::Put>(c, t, a);
      return;
    }
    FramePass<Op::Accumulate>(c, t, a);
    FramePass<Op::Average>(c, t, *b);
  }
};

// --- Skipped macroblocks ------------------------------------------------------

// Co-located copy from the forward reference (rows dstLines lines apart).
template <const Component& K>
void CopyColocated(SliceContext* c, const Target& t, int rows, bool fieldRows) {
  const VideoFrame* ref = Forward(c);
  if (ref == nullptr) return;
  const ReducedPlane reference = PlaneOf(ref, K.chroma, t.stride, t.inverseStride);
  const McPlane& plane = reference.plane;
  if (plane.data == nullptr || plane.stride <= 0) return;
  const int bytes = K.cols * (K.chroma ? 2 : 1);
  alignas(16) uint8_t scratch[kMcScratchBytes];
  const double inverse = reference.inverseStride;
  const McSource s = FetchReducedSource(plane, inverse, t.offset, fieldRows, bytes, rows,
                                       K.chroma ? 2 : 1, 0, scratch);
  const ptrdiff_t dstStep = static_cast<ptrdiff_t>((fieldRows ? 2 : 1) * t.stride);
  for (int r = 0; r < rows; ++r) std::memcpy(t.data + t.offset + r * dstStep, s.p + r * s.step, bytes);
}

// The skipped-macroblock calls of one component, for the named entry points
// (recon/mc_entry_points.h).
template <const Component& K>
struct Skipped {
  static void CopySkippedFrame(SliceContext* c, int32_t dst) {
    const Target t = MakeTarget<K>(c, dst, false);
    if (t.valid) CopyColocated<K>(c, t, K.frameRows, false);
  }
  static void AddZeroMvFrame(SliceContext* c, int32_t dst) {
    const Target t = MakeTarget<K>(c, dst, false);
    if (!t.valid) return;
    Pass<K, Op::Put, true>(Forward(c), dst, 0, 0, t, dst, 1, Residual<K>(c), K.frame, 0, K.frameRows);
  }
  static void CopySkippedField(SliceContext* c, int32_t dst) {
    const Target t = MakeTarget<K>(c, dst, true);
    if (t.valid) CopyColocated<K>(c, t, K.fieldRows, true);
  }
  static void AddZeroMvField(SliceContext* c, int32_t dst) {
    const Target t = MakeTarget<K>(c, dst, true);
    if (t.valid) Pass<K, Op::Put, false>(Forward(c), dst, 0, 0, t, dst, 2, Residual<K>(c), K.field, 0, K.fieldRows);
  }
};

}  // namespace orv::qmc
