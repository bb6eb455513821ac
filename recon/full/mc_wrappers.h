// The full-scale prediction wrappers, written once for luma and the three
// chroma formats.
//
// A wrapper chooses the reference of each prediction (forward, backward, or
// the picture being decoded), turns the reference offsets and fine pairs the
// handler passes into predictions, and runs the block body (mc_block.h) over
// the component's block shape. The named entry points in luma_mc.cpp and
// chroma_mc.cpp instantiate these templates; the luma and chroma wrappers of
// one role differ only in the component they name.
//
// Argument conventions (all offsets in bytes, signed):
//   referenceOffset(s)  made by the handler from the macroblock position and
//                       the coarse vector parts; never include a field parity
//   destinationOffset   the macroblock in the current picture; in field
//                       pictures it includes the field's parity line
//   fine                (fx, fy) pairs, one per reference offset, in order
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/full/mc_block.h"
#include "recon/full/mc_components.h"
#include "recon/full/mc_kernels.h"
#include "recon/mc_references.h"

namespace orv {

namespace mcw {

template <const McComponent& K>
inline McPlane PlaneOf(const VideoFrame* f) {
  return K.chroma ? ChromaPlaneOf(f) : LumaPlaneOf(f);
}
template <const McComponent& K>
inline const VideoPlane& TargetPlane(const SliceContext* c) {
  return K.chroma ? c->stream->currentFrame->chroma : c->stream->currentFrame->luma;
}
template <const McComponent& K>
inline constexpr int Unit() {
  return K.chroma ? 2 : 1;
}

template <const McComponent& K>
inline McTarget Target(const SliceContext* c, int32_t destinationOffset, bool fieldRows, int lineOffset = 0) {
  return MakeMcTarget(TargetPlane<K>(c), destinationOffset, fieldRows ? 2 : 1, lineOffset);
}

// --- Field pictures ------------------------------------------------------------

template <const McComponent& K>
void FieldOne(SliceContext* c, const VideoFrame* ref, int select, int32_t offset, int32_t dst, const int32_t* fine) {
  const McPred a = FieldRowPred(PlaneOf<K>(ref), offset, fine, select, Unit<K>());
  PredictMcRows(ActiveMcKernels(), K.field, a, nullptr, true, 0, K.field.rows, Target<K>(c, dst, true), c->residual);
}

template <const McComponent& K>
void FieldFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Forward(c), Select(c, 0, 0), offset, dst, fine);
}
template <const McComponent& K>
void FieldBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Backward(c), Select(c, 0, 1), offset, dst, fine);
}
template <const McComponent& K>
void FieldFromCurrentFrame(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<K>(c, Current(c), Select(c, 0, 0), offset, dst, fine);
}

template <const McComponent& K>
void FieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McPred a = FieldRowPred(PlaneOf<K>(Forward(c)), offsets[0], fine, Select(c, 0, 0), Unit<K>());
  const McPred b = FieldRowPred(PlaneOf<K>(Backward(c)), offsets[1], fine + 2, Select(c, 0, 1), Unit<K>());
  PredictMcRows(ActiveMcKernels(), K.field, a, &b, true, 0, K.field.rows, Target<K>(c, dst, true), c->residual);
}

// 16x8: the upper half of the macroblock (field rows 0-7 of luma) from the
// first vector, the lower half from the second.
template <const McComponent& K>
void Field16x8(SliceContext* c, const VideoFrame* upperRef, const VideoFrame* lowerRef, int direction,
               const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McKernelTable& k = ActiveMcKernels();
  const McTarget t = Target<K>(c, dst, true);
  const int half = K.field.rows / 2;
  const McPred up = FieldRowPred(PlaneOf<K>(upperRef), offsets[0], fine, Select(c, 0, direction), Unit<K>());
  PredictMcRows(k, K.field, up, nullptr, true, 0, half, t, c->residual);
  const McPred lo = FieldRowPred(PlaneOf<K>(lowerRef), offsets[1], fine + 2, Select(c, 1, direction), Unit<K>());
  PredictMcRows(k, K.field, lo, nullptr, true, half, K.field.rows, t, c->residual);
}

template <const McComponent& K>
void Field16x8Fwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const VideoFrame* upper = ForwardFieldReference(c, Select(c, 0, 0));
  const VideoFrame* lower = ForwardFieldReference(c, Select(c, 1, 0));
  Field16x8<K>(c, upper, lower, 0, offsets, dst, fine);
}
template <const McComponent& K>
void Field16x8Bwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  Field16x8<K>(c, Backward(c), Backward(c), 1, offsets, dst, fine);
}

// Offsets and pairs: forward upper, backward upper, forward lower, backward lower.
template <const McComponent& K>
void Field16x8Bidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McKernelTable& k = ActiveMcKernels();
  const McTarget t = Target<K>(c, dst, true);
  const int half = K.field.rows / 2;
  const McPlane fwd = PlaneOf<K>(Forward(c)), bwd = PlaneOf<K>(Backward(c));
  const McPred ua = FieldRowPred(fwd, offsets[0], fine + 0, Select(c, 0, 0), Unit<K>());
  const McPred ub = FieldRowPred(bwd, offsets[1], fine + 2, Select(c, 0, 1), Unit<K>());
  PredictMcRows(k, K.field, ua, &ub, true, 0, half, t, c->residual);
  const McPred la = FieldRowPred(fwd, offsets[2], fine + 4, Select(c, 1, 0), Unit<K>());
  const McPred lb = FieldRowPred(bwd, offsets[3], fine + 6, Select(c, 1, 1), Unit<K>());
  PredictMcRows(k, K.field, la, &lb, true, half, K.field.rows, t, c->residual);
}

// Same parity from the forward reference; opposite parity from the picture
// being decoded in the second field of a pair, else from the forward reference.
template <const McComponent& K>
void FieldDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const int parity = CurrentFieldParity(c);
  const VideoFrame* opposite = DualPrimeOppositeReference(c);
  const McPred a = FieldRowPred(PlaneOf<K>(Forward(c)), offsets[0], fine, parity, Unit<K>());
  const McPred b = FieldRowPred(PlaneOf<K>(opposite), offsets[1], fine + 2, 1 - parity, Unit<K>());
  PredictMcRows(ActiveMcKernels(), K.field, a, &b, true, 0, K.field.rows, Target<K>(c, dst, true), c->residual);
}

// The destination offset already holds the field's parity line, so the same
// offset in the forward reference is the co-located block of the same field.
template <const McComponent& K>
void CopySkippedField(SliceContext* c, int32_t dst) {
  const McTarget t = Target<K>(c, dst, true);
  CopyMcRows(PlaneOf<K>(Forward(c)).data + dst, t.dst, t.step, 16 * K.field.columns, K.field.rows);
}
template <const McComponent& K>
void AddZeroMvField(SliceContext* c, int32_t dst) {
  const McTarget t = Target<K>(c, dst, true);
  AddZeroMvRows(ActiveMcKernels(), K.field, PlaneOf<K>(Forward(c)).data + dst, t.step, t, c->residual);
}

// --- Frame pictures --------------------------------------------------------------

template <const McComponent& K>
void FrameOne(SliceContext* c, const VideoFrame* ref, int32_t offset, int32_t dst, const int32_t* fine) {
  const McPred a = FrameLinePred(PlaneOf<K>(ref), offset, fine, Unit<K>());
  PredictMcRows(ActiveMcKernels(), K.frame, a, nullptr, false, 0, K.frame.rows, Target<K>(c, dst, false), c->residual);
}
template <const McComponent& K>
void FrameFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<K>(c, Forward(c), offset, dst, fine);
}
template <const McComponent& K>
void FrameBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<K>(c, Backward(c), offset, dst, fine);
}
template <const McComponent& K>
void FrameBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McPred a = FrameLinePred(PlaneOf<K>(Forward(c)), offsets[0], fine, Unit<K>());
  const McPred b = FrameLinePred(PlaneOf<K>(Backward(c)), offsets[1], fine + 2, Unit<K>());
  PredictMcRows(ActiveMcKernels(), K.frame, a, &b, false, 0, K.frame.rows, Target<K>(c, dst, false), c->residual);
}

// One field of a frame macroblock (0 top: the even lines, 1 bottom: the odd
// lines), predicted from the reference field `parity`, or from two (b).
template <const McComponent& K>
void FrameFieldPart(SliceContext* c, int outputField, const McPred& a, const McPred* b, int32_t dst) {
  const McTarget t = Target<K>(c, dst, true, outputField);
  PredictMcRows(ActiveMcKernels(), K.frameField, a, b, true, 0, K.frameField.rows, t, c->residual + 8 * outputField);
}

template <const McComponent& K>
void FrameFieldOneDirection(SliceContext* c, const VideoFrame* ref, int direction, const int32_t* offsets, int32_t dst,
                            const int32_t* fine) {
  const McPlane plane = PlaneOf<K>(ref);
  const McPred top = FieldRowPred(plane, offsets[0], fine, Select(c, 0, direction), Unit<K>());
  FrameFieldPart<K>(c, 0, top, nullptr, dst);
  const McPred bottom = FieldRowPred(plane, offsets[1], fine + 2, Select(c, 1, direction), Unit<K>());
  FrameFieldPart<K>(c, 1, bottom, nullptr, dst);
}
template <const McComponent& K>
void FrameFieldFwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<K>(c, Forward(c), 0, offsets, dst, fine);
}
template <const McComponent& K>
void FrameFieldBwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<K>(c, Backward(c), 1, offsets, dst, fine);
}

// Offsets and pairs: forward top, backward top, forward bottom, backward bottom.
template <const McComponent& K>
void FrameFieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McPlane fwd = PlaneOf<K>(Forward(c)), bwd = PlaneOf<K>(Backward(c));
  const McPred ta = FieldRowPred(fwd, offsets[0], fine + 0, Select(c, 0, 0), Unit<K>());
  const McPred tb = FieldRowPred(bwd, offsets[1], fine + 2, Select(c, 0, 1), Unit<K>());
  FrameFieldPart<K>(c, 0, ta, &tb, dst);
  const McPred ba = FieldRowPred(fwd, offsets[2], fine + 4, Select(c, 1, 0), Unit<K>());
  const McPred bb = FieldRowPred(bwd, offsets[3], fine + 6, Select(c, 1, 1), Unit<K>());
  FrameFieldPart<K>(c, 1, ba, &bb, dst);
}

// All four from the forward reference: top field from the top and the bottom
// field, bottom field from the bottom and the top field.
template <const McComponent& K>
void FrameDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McPlane fwd = PlaneOf<K>(Forward(c));
  const McPred tt = FieldRowPred(fwd, offsets[0], fine + 0, 0, Unit<K>());
  const McPred tb = FieldRowPred(fwd, offsets[1], fine + 2, 1, Unit<K>());
  FrameFieldPart<K>(c, 0, tt, &tb, dst);
  const McPred bb = FieldRowPred(fwd, offsets[2], fine + 4, 1, Unit<K>());
  const McPred bt = FieldRowPred(fwd, offsets[3], fine + 6, 0, Unit<K>());
  FrameFieldPart<K>(c, 1, bb, &bt, dst);
}

template <const McComponent& K>
void CopySkippedFrame(SliceContext* c, int32_t dst) {
  const McTarget t = Target<K>(c, dst, false);
  CopyMcRows(PlaneOf<K>(Forward(c)).data + dst, t.dst, t.step, 16 * K.frame.columns, K.frame.rows);
}
template <const McComponent& K>
void AddZeroMvFrame(SliceContext* c, int32_t dst) {
  const McTarget t = Target<K>(c, dst, false);
  AddZeroMvRows(ActiveMcKernels(), K.frame, PlaneOf<K>(Forward(c)).data + dst, t.step, t, c->residual);
}

}  // namespace mcw
}  // namespace orv
