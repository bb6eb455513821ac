// The quarter-scale prediction wrappers, written once for luma and the three
// chroma formats.
//
// Internal to recon/quarter/. A wrapper chooses the reference of each pass
// (forward, backward, or the picture being decoded), places the source (the
// handler's offset, the field select's row and the whole sample of the fine
// horizontal part), fetches the footprint (in place, or an edge-extended copy
// when the vector leaves the reference plane) and runs the kernel of the
// pass over the component's block. The named entry points in
// quarter_luma_mc.cpp and quarter_chroma_mc.cpp instantiate these templates.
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
#include "recon/full/mc_source.h"
#include "recon/mc_references.h"
#include "recon/reduced_mc_source.h"
#include "recon/quarter/quarter_mc_kernels.h"
#include "recon/quarter/quarter_mc_kernels_sse2.h"

namespace orv::qmc {

// The blocks of one component of a quarter-scale macroblock.
struct Component {
  bool chroma;
  int cols;       // samples of one component per row (4 or 2)
  int frameRows;  // rows in frame pictures (4, or 2 for 4:2:0 chroma)
  int fieldRows;  // field rows in field pictures (likewise)
  int resBase;    // the component's first residual value
  ResidualMap frame;       // frame prediction in frame pictures
  ResidualMap frameField;  // one field of a frame macroblock
  ResidualMap field;       // field pictures (bitstream block order)
};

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

// --- Frame pictures ----------------------------------------------------------

template <const Component& K>
void FrameOne(SliceContext* c, const VideoFrame* ref, int32_t offset, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  Pass<K, Op::Put, true>(ref, Source<K>(t, offset, 0, fine), Fx(fine), FyFrame(fine), t, dst, 1, Residual<K>(c),
                         K.frame, 0, K.frameRows);
}
template <const Component& K>
void FrameFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<K>(c, Forward(c), offset, dst, fine);
}
template <const Component& K>
void FrameBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<K>(c, Backward(c), offset, dst, fine);
}
template <const Component& K>
void FrameBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  int16_t* res = Residual<K>(c);
  Pass<K, Op::Accumulate, true>(Forward(c), Source<K>(t, offsets[0], 0, fine), Fx(fine), FyFrame(fine), t, dst, 1,
                                res, K.frame, 0, K.frameRows);
  Pass<K, Op::Average, true>(Backward(c), Source<K>(t, offsets[1], 0, fine + 2), Fx(fine + 2), FyFrame(fine + 2), t,
                             dst, 1, res, K.frame, 0, K.frameRows);
}

// One field of a frame macroblock (0 top: the even rows, 1 bottom: the odd
// rows) from a vector of one reference field.
template <const Component& K, Op op>
void FrameFieldPass(SliceContext* c, const Target& t, int outputField, const VideoFrame* ref, int32_t offset,
                    int select, const int32_t* fine, int32_t dst) {
  Pass<K, op, false>(ref, Source<K>(t, offset, select, fine), Fx(fine), FyField(fine), t,
                     int64_t{dst} + outputField * t.stride, 2, Residual<K>(c) + 2 * outputField, K.frameField, 0,
                     K.frameRows / 2);
}

template <const Component& K>
void FrameFieldOneDirection(SliceContext* c, const VideoFrame* ref, int direction, const int32_t* offsets,
                            int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  FrameFieldPass<K, Op::Put>(c, t, 0, ref, offsets[0], Select(c, 0, direction), fine, dst);
  FrameFieldPass<K, Op::Put>(c, t, 1, ref, offsets[1], Select(c, 1, direction), fine + 2, dst);
}
template <const Component& K>
void FrameFieldFwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<K>(c, Forward(c), 0, offsets, dst, fine);
}
template <const Component& K>
void FrameFieldBwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<K>(c, Backward(c), 1, offsets, dst, fine);
}
// Offsets and pairs: forward top, backward top, forward bottom, backward bottom.
template <const Component& K>
void FrameFieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  FrameFieldPass<K, Op::Accumulate>(c, t, 0, Forward(c), offsets[0], Select(c, 0, 0), fine, dst);
  FrameFieldPass<K, Op::Average>(c, t, 0, Backward(c), offsets[1], Select(c, 0, 1), fine + 2, dst);
  FrameFieldPass<K, Op::Accumulate>(c, t, 1, Forward(c), offsets[2], Select(c, 1, 0), fine + 4, dst);
  FrameFieldPass<K, Op::Average>(c, t, 1, Backward(c), offsets[3], Select(c, 1, 1), fine + 6, dst);
}
// Offsets and pairs: top from top, top from bottom, bottom from bottom,
// bottom from top; all from the forward reference.
template <const Component& K>
void FrameDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  const VideoFrame* f = Forward(c);
  FrameFieldPass<K, Op::Accumulate>(c, t, 0, f, offsets[0], 0, fine, dst);
  FrameFieldPass<K, Op::Average>(c, t, 0, f, offsets[1], 1, fine + 2, dst);
  FrameFieldPass<K, Op::Accumulate>(c, t, 1, f, offsets[2], 1, fine + 4, dst);
  FrameFieldPass<K, Op::Average>(c, t, 1, f, offsets[3], 0, fine + 6, dst);
}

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

template <const Component& K>
void CopySkippedFrame(SliceContext* c, int32_t dst) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (t.valid) CopyColocated<K>(c, t, K.frameRows, false);
}
template <const Component& K>
void AddZeroMvFrame(SliceContext* c, int32_t dst) {
  const Target t = MakeTarget<K>(c, dst, false);
  if (!t.valid) return;
  Pass<K, Op::Put, true>(Forward(c), dst, 0, 0, t, dst, 1, Residual<K>(c), K.frame, 0, K.frameRows);
}

// --- Field pictures ----------------------------------------------------------

template <const Component& K, Op op>
void FieldPass(SliceContext* c, const Target& t, const VideoFrame* ref, int32_t offset, int select,
               const int32_t* fine, int32_t dst, int rowBegin, int rows) {
  Pass<K, op, false>(ref, Source<K>(t, offset, select, fine), Fx(fine), FyField(fine), t, dst, 2, Residual<K>(c),
                     K.field, rowBegin, rows);
}

template <const Component& K>
void FieldOne(SliceContext* c, const VideoFrame* ref, int select, int32_t offset, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (t.valid) FieldPass<K, Op::Put>(c, t, ref, offset, select, fine, dst, 0, K.fieldRows);
}
template <const Component& K>
void FieldFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Forward(c), Select(c, 0, 0), offset, dst, fine);
}
template <const Component& K>
void FieldBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Backward(c), Select(c, 0, 1), offset, dst, fine);
}
template <const Component& K>
void FieldFromCurrentFrame(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Current(c), Select(c, 0, 0), offset, dst, fine);
}
template <const Component& K>
void FieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (!t.valid) return;
  FieldPass<K, Op::Accumulate>(c, t, Forward(c), offsets[0], Select(c, 0, 0), fine, dst, 0, K.fieldRows);
  FieldPass<K, Op::Average>(c, t, Backward(c), offsets[1], Select(c, 0, 1), fine + 2, dst, 0, K.fieldRows);
}

// 16x8: the upper half of the field rows from the first vector, the lower
// half from the second; both offsets address the macroblock's first row.
template <const Component& K>
void Field16x8(SliceContext* c, const VideoFrame* upper, const VideoFrame* lower, int direction,
               const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (!t.valid) return;
  const int half = K.fieldRows / 2;
  FieldPass<K, Op::Put>(c, t, upper, offsets[0], Select(c, 0, direction), fine, dst, 0, half);
  FieldPass<K, Op::Put>(c, t, lower, offsets[1], Select(c, 1, direction), fine + 2, dst, half, half);
}
template <const Component& K>
void Field16x8Fwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const VideoFrame* upper = ForwardFieldReference(c, Select(c, 0, 0));
  const VideoFrame* lower = ForwardFieldReference(c, Select(c, 1, 0));
  Field16x8<K>(c, upper, lower, 0, offsets, dst, fine);
}
template <const Component& K>
void Field16x8Bwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  Field16x8<K>(c, Backward(c), Backward(c), 1, offsets, dst, fine);
}
// Offsets and pairs: forward upper, backward upper, forward lower, backward lower.
template <const Component& K>
void Field16x8Bidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (!t.valid) return;
  const int half = K.fieldRows / 2;
  FieldPass<K, Op::Accumulate>(c, t, Forward(c), offsets[0], Select(c, 0, 0), fine, dst, 0, half);
  FieldPass<K, Op::Average>(c, t, Backward(c), offsets[1], Select(c, 0, 1), fine + 2, dst, 0, half);
  FieldPass<K, Op::Accumulate>(c, t, Forward(c), offsets[2], Select(c, 1, 0), fine + 4, dst, half, half);
  FieldPass<K, Op::Average>(c, t, Backward(c), offsets[3], Select(c, 1, 1), fine + 6, dst, half, half);
}
// Same parity from the forward reference; the opposite parity from the
// picture being decoded in the second field of a frame, else from the
// forward reference. The selects are not read.
template <const Component& K>
void FieldDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (!t.valid) return;
  const int parity = CurrentFieldParity(c) & 1;
  const VideoFrame* opposite = DualPrimeOppositeReference(c);
  FieldPass<K, Op::Accumulate>(c, t, Forward(c), offsets[0], parity, fine, dst, 0, K.fieldRows);
  FieldPass<K, Op::Average>(c, t, opposite, offsets[1], 1 - parity, fine + 2, dst, 0, K.fieldRows);
}

template <const Component& K>
void CopySkippedField(SliceContext* c, int32_t dst) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (t.valid) CopyColocated<K>(c, t, K.fieldRows, true);
}
template <const Component& K>
void AddZeroMvField(SliceContext* c, int32_t dst) {
  const Target t = MakeTarget<K>(c, dst, true);
  if (t.valid) Pass<K, Op::Put, false>(Forward(c), dst, 0, 0, t, dst, 2, Residual<K>(c), K.field, 0, K.fieldRows);
}

}  // namespace orv::qmc
