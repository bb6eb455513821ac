// The full-scale passes of the prediction wrappers, and the skipped-block
// copies, written once for luma and the three chroma formats.
//
// The wrappers themselves (which reference, offset, field select and fine
// pair each pass takes) are recon/mc_wrapper_family.h; Scale<K> gives them
// the passes of component K: the reference offsets and fine pairs become
// predictions and the block body (mc_block.h) runs over the component's
// block shape. The named entry points in luma_mc.cpp and chroma_mc.cpp
// instantiate the family with Scale<K> and the skipped calls with
// Skipped<K>.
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
#include "recon/mc_wrapper_family.h"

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
inline McTarget McTargetOf(const SliceContext* c, int32_t destinationOffset, bool fieldRows, int lineOffset = 0) {
  return MakeMcTarget(TargetPlane<K>(c), destinationOffset, fieldRows ? 2 : 1, lineOffset);
}

// The passes of one component, for the wrappers of recon/mc_wrapper_family.h.
// The kernels are the picture's table in the context.
template <const McComponent& K>
struct Scale {
  struct Target {
    McTarget rows;
    int32_t dst;
  };
  static constexpr int kFieldRows = K.field.rows;
  static Target FieldTarget(SliceContext* c, int32_t dst) { return Target{McTargetOf<K>(c, dst, true), dst}; }
  static Target FrameTarget(SliceContext* c, int32_t dst) { return Target{McTargetOf<K>(c, dst, false), dst}; }
  static bool Valid(const Target&) { return true; }

  static McPred FieldPred(const mcfamily::McVector& v) {
    return FieldRowPred(PlaneOf<K>(v.ref), v.offset, v.fine, v.select, Unit<K>());
  }
  static void Field(SliceContext* c, const Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b,
                    int rowBegin, int rows) {
    const McPred pa = FieldPred(a);
    McPred pb{};
    if (b != nullptr) pb = FieldPred(*b);
    PredictMcRows(*c->mcKernels, K.field, pa, b != nullptr ? &pb : nullptr, true, rowBegin, rowBegin + rows, t.rows,
                  c->residual);
  }
  // One field of a frame macroblock (0 top: the even lines, 1 bottom: the odd
  // lines).
  static void FrameField(SliceContext* c, const Target& t, int outputField, const mcfamily::McVector& a,
                         const mcfamily::McVector* b) {
    const McPred pa = FieldPred(a);
    McPred pb{};
    if (b != nullptr) pb = FieldPred(*b);
    const McTarget rows = McTargetOf<K>(c, t.dst, true, outputField);
    PredictMcRows(*c->mcKernels, K.frameField, pa, b != nullptr ? &pb : nullptr, true, 0, K.frameField.rows, rows,
                  c->residual + 8 * outputField);
  }
  static void Frame(SliceContext* c, const Target& t, const mcfamily::McVector& a, const mcfamily::McVector* b) {
    const McPred pa = FrameLinePred(PlaneOf<K>(a.ref), a.offset, a.fine, Unit<K>());
    McPred pb{};
    if (b != nullptr) pb = FrameLinePred(PlaneOf<K>(b->ref), b->offset, b->fine, Unit<K>());
    PredictMcRows(*c->mcKernels, K.frame, pa, b != nullptr ? &pb : nullptr, false, 0, K.frame.rows, t.rows,
                  c->residual);
  }
};

// --- Skipped macroblocks -----------------------------------------------------------

// The skipped-macroblock calls of one component, for the named entry points
// (recon/mc_entry_points.h).
template <const McComponent& K>
struct Skipped {
  static void CopySkippedField(SliceContext* c, int32_t dst) {
    CopyColocatedRows(c, K.chroma, dst, 2, 16 * K.field.columns, K.field.rows);
  }
  static void AddZeroMvField(SliceContext* c, int32_t dst) {
    const McTarget t = McTargetOf<K>(c, dst, true);
    AddZeroMvRows(*c->mcKernels, K.field, PlaneOf<K>(Forward(c)).data + dst, t.step, t, c->residual);
  }
  static void CopySkippedFrame(SliceContext* c, int32_t dst) {
    CopyColocatedRows(c, K.chroma, dst, 1, 16 * K.frame.columns, K.frame.rows);
  }
  static void AddZeroMvFrame(SliceContext* c, int32_t dst) {
    const McTarget t = McTargetOf<K>(c, dst, false);
    AddZeroMvRows(*c->mcKernels, K.frame, PlaneOf<K>(Forward(c)).data + dst, t.step, t, c->residual);
  }
};

}  // namespace mcw
}  // namespace orv
