// The prediction wrappers, written once for every scale: which reference,
// offset, field select and fine pair each pass of a prediction takes. A
// scale supplies the passes themselves.
//
// A scale S (one component of one scale) provides:
//   S::Target, S::FieldTarget(c, dst), S::FrameTarget(c, dst), S::Valid(t)
//   S::kFieldRows                          the component's rows in field pictures
//   S::Field(c, t, a, b, rowBegin, rows)   field-picture rows from vector a,
//                                          averaged with b when b is not NULL
//   S::FrameField(c, t, outputField, a, b) one field of a frame macroblock
//                                          (0 top: the even lines)
//   S::Frame(c, t, a, b)                   frame prediction
// and may provide:
//   S::FirstField(c)  where it keeps the first field of the picture being
//                     decoded, for the second field's predictions from it
//                     (default: the picture itself)
//   S::Finish(c, t)   run after a prediction's last pass: a scale that mixes
//                     all the vectors of a macroblock in one kernel call
//                     (eighth) collects the passes in its Target and
//                     predicts here
// The argument conventions are those of the scales' named entry points:
// offsets made by the handler, the destination of the macroblock, and one
// fine pair per offset, in order.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_references.h"

namespace orv::mcfamily {

// One vector of a prediction.
struct McVector {
  const VideoFrame* ref;
  int32_t offset;
  int select;  // the reference field; 0 for frame vectors
  const int32_t* fine;
};

template <class S>
inline const VideoFrame* FirstField(const SliceContext* c) {
  if constexpr (requires(const SliceContext* x) { S::FirstField(x); }) {
    return S::FirstField(c);
  } else {
    return Current(c);
  }
}

template <class S>
inline void Finish(SliceContext* c, typename S::Target& t) {
  if constexpr (requires(SliceContext* x, typename S::Target& y) { S::Finish(x, y); }) S::Finish(c, t);
}

// --- Field pictures ------------------------------------------------------------

template <class S>
void FieldOne(SliceContext* c, const VideoFrame* ref, int select, int32_t offset, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FieldTarget(c, dst);
  if (!S::Valid(t)) return;
  const McVector a{ref, offset, select, fine};
  S::Field(c, t, a, nullptr, 0, S::kFieldRows);
  Finish<S>(c, t);
}
template <class S>
void FieldFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<S>(c, Forward(c), Select(c, 0, 0), offset, dst, fine);
}
template <class S>
void FieldBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<S>(c, Backward(c), Select(c, 0, 1), offset, dst, fine);
}
template <class S>
void FieldFromCurrentFrame(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FieldOne<S>(c, FirstField<S>(c), Select(c, 0, 0), offset, dst, fine);
}
template <class S>
void FieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FieldTarget(c, dst);
  if (!S::Valid(t)) return;
  const McVector a{Forward(c), offsets[0], Select(c, 0, 0), fine};
  const McVector b{Backward(c), offsets[1], Select(c, 0, 1), fine + 2};
  S::Field(c, t, a, &b, 0, S::kFieldRows);
  Finish<S>(c, t);
}

// 16x8: the upper half of the field rows from the first vector, the lower
// half from the second; both offsets address the macroblock's first row.
template <class S>
void Field16x8(SliceContext* c, const VideoFrame* upper, const VideoFrame* lower, int direction,
               const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FieldTarget(c, dst);
  if (!S::Valid(t)) return;
  constexpr int kHalf = S::kFieldRows / 2;
  const McVector up{upper, offsets[0], Select(c, 0, direction), fine};
  S::Field(c, t, up, nullptr, 0, kHalf);
  const McVector lo{lower, offsets[1], Select(c, 1, direction), fine + 2};
  S::Field(c, t, lo, nullptr, kHalf, kHalf);
  Finish<S>(c, t);
}
template <class S>
void Field16x8Fwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const VideoFrame* upper = ForwardFieldReference(c, Select(c, 0, 0), FirstField<S>(c));
  const VideoFrame* lower = ForwardFieldReference(c, Select(c, 1, 0), FirstField<S>(c));
  Field16x8<S>(c, upper, lower, 0, offsets, dst, fine);
}
template <class S>
void Field16x8Bwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  Field16x8<S>(c, Backward(c), Backward(c), 1, offsets, dst, fine);
}
// Offsets and pairs: forward upper, backward upper, forward lower, backward lower.
template <class S>
void Field16x8Bidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FieldTarget(c, dst);
  if (!S::Valid(t)) return;
  constexpr int kHalf = S::kFieldRows / 2;
  const VideoFrame* fwd = Forward(c);
  const VideoFrame* bwd = Backward(c);
  const McVector ua{fwd, offsets[0], Select(c, 0, 0), fine};
  const McVector ub{bwd, offsets[1], Select(c, 0, 1), fine + 2};
  S::Field(c, t, ua, &ub, 0, kHalf);
  const McVector la{fwd, offsets[2], Select(c, 1, 0), fine + 4};
  const McVector lb{bwd, offsets[3], Select(c, 1, 1), fine + 6};
  S::Field(c, t, la, &lb, kHalf, kHalf);
  Finish<S>(c, t);
}

// Same parity from the forward reference; the opposite parity by the
// dual-prime rule. The selects are not read.
template <class S>
void FieldDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FieldTarget(c, dst);
  if (!S::Valid(t)) return;
  const int parity = CurrentFieldParity(c) & 1;
  const McVector a{Forward(c), offsets[0], parity, fine};
  const McVector b{DualPrimeOppositeReference(c, FirstField<S>(c)), offsets[1], 1 - parity, fine + 2};
  S::Field(c, t, a, &b, 0, S::kFieldRows);
  Finish<S>(c, t);
}

// --- Frame pictures --------------------------------------------------------------

template <class S>
void FrameOne(SliceContext* c, const VideoFrame* ref, int32_t offset, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FrameTarget(c, dst);
  if (!S::Valid(t)) return;
  const McVector a{ref, offset, 0, fine};
  S::Frame(c, t, a, nullptr);
  Finish<S>(c, t);
}
template <class S>
void FrameFwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<S>(c, Forward(c), offset, dst, fine);
}
template <class S>
void FrameBwd(SliceContext* c, int32_t offset, int32_t dst, const int32_t* fine) {
  FrameOne<S>(c, Backward(c), offset, dst, fine);
}
template <class S>
void FrameBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FrameTarget(c, dst);
  if (!S::Valid(t)) return;
  const McVector a{Forward(c), offsets[0], 0, fine};
  const McVector b{Backward(c), offsets[1], 0, fine + 2};
  S::Frame(c, t, a, &b);
  Finish<S>(c, t);
}

template <class S>
void FrameFieldOneDirection(SliceContext* c, const VideoFrame* ref, int direction, const int32_t* offsets,
                            int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FrameTarget(c, dst);
  if (!S::Valid(t)) return;
  const McVector top{ref, offsets[0], Select(c, 0, direction), fine};
  S::FrameField(c, t, 0, top, nullptr);
  const McVector bottom{ref, offsets[1], Select(c, 1, direction), fine + 2};
  S::FrameField(c, t, 1, bottom, nullptr);
  Finish<S>(c, t);
}
template <class S>
void FrameFieldFwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<S>(c, Forward(c), 0, offsets, dst, fine);
}
template <class S>
void FrameFieldBwd(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  FrameFieldOneDirection<S>(c, Backward(c), 1, offsets, dst, fine);
}
// Offsets and pairs: forward top, backward top, forward bottom, backward bottom.
template <class S>
void FrameFieldBidir(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FrameTarget(c, dst);
  if (!S::Valid(t)) return;
  const VideoFrame* fwd = Forward(c);
  const VideoFrame* bwd = Backward(c);
  const McVector ta{fwd, offsets[0], Select(c, 0, 0), fine};
  const McVector tb{bwd, offsets[1], Select(c, 0, 1), fine + 2};
  S::FrameField(c, t, 0, ta, &tb);
  const McVector ba{fwd, offsets[2], Select(c, 1, 0), fine + 4};
  const McVector bb{bwd, offsets[3], Select(c, 1, 1), fine + 6};
  S::FrameField(c, t, 1, ba, &bb);
  Finish<S>(c, t);
}
// Offsets and pairs: top from top, top from bottom, bottom from bottom,
// bottom from top; all from the forward reference.
template <class S>
void FrameDualPrime(SliceContext* c, const int32_t* offsets, int32_t dst, const int32_t* fine) {
  typename S::Target t = S::FrameTarget(c, dst);
  if (!S::Valid(t)) return;
  const VideoFrame* fwd = Forward(c);
  const McVector tt{fwd, offsets[0], 0, fine};
  const McVector tb{fwd, offsets[1], 1, fine + 2};
  S::FrameField(c, t, 0, tt, &tb);
  const McVector bb{fwd, offsets[2], 1, fine + 4};
  const McVector bt{fwd, offsets[3], 0, fine + 6};
  S::FrameField(c, t, 1, bb, &bt);
  Finish<S>(c, t);
}

}  // namespace orv::mcfamily
