// Half-scale luma motion compensation: the named entry points and kernels.
#include "recon/half/luma_mc.h"

#include "recon/half/mc_predict.h"

namespace orv {
namespace {

using namespace halfmc;

// The `chroma` argument of the shared helpers: these are luma predictions.
constexpr bool kLuma = false;

// Frame prediction: 4 line pairs; residual in column order (left column
// values 0..31, right column 32..63, rows 4 values apart).
constexpr StripSet kFrame{1, {{0, 0, 4, 0}}, 4, 32};
// Zero vector in frame pictures: 8 lines, same residual.
constexpr StripSet kFrameZero{1, {{0, 0, 8, 0}}, 4, 32};
// One field of a frame macroblock: field rows of the column-order residual
// are 8 values apart, the bottom field's 4 values after the top field's.
constexpr StripSet kFrameField[2] = {{1, {{0, 0, 4, 0}}, 8, 32}, {1, {{0, 0, 4, 4}}, 8, 32}};
// Field pictures: quadrants in bitstream block order.
constexpr StripSet kField{2, {{0, 0, 4, 0}, {4, 0, 4, 32}}, 4, 16};
constexpr StripSet kFieldHalf[2] = {{1, {{0, 0, 4, 0}}, 4, 16}, {1, {{4, 0, 4, 32}}, 4, 16}};

// --- Frame pictures -------------------------------------------------------------

void FrameOne(SliceContext* c, const VideoFrame* ref, int32_t offset, int32_t dst, const int32_t* fine) {
  RunStrips(kHalfPut, kLuma, FramePred(ref, kLuma, offset, fine), kFrame, TargetOf(c, kLuma, dst, 1), c->residual);
}

// The two predictions of field h of a frame macroblock (b NULL: one).
// Inline, and its callers' field loops unrolled: with h a constant the
// field's strip set folds into the strip runner.
inline __attribute__((always_inline)) void FrameFieldPart(SliceContext* c, int h, const HalfPred& a,
                                                          const HalfPred* b, int32_t dst) {
  const McTarget t = TargetOf(c, kLuma, dst, 2, h);
  if (b == nullptr) {
    RunStrips(kHalfPut, kLuma, a, kFrameField[h], t, c->residual);
    return;
  }
  RunStrips(kHalfAccumulate, kLuma, a, kFrameField[h], t, c->residual);
  RunStrips(kHalfAverage, kLuma, *b, kFrameField[h], t, c->residual);
}

void FrameFieldOneDirection(SliceContext* c, const VideoFrame* ref, int direction, const int32_t* offsets,
                            int32_t dst, const int32_t* fine) {
  _Pragma("GCC unroll 2")
  for (int h = 0; h < 2; ++h) {
    const HalfPred p = FieldPred(ref, kLuma, offsets[h], fine + 2 * h, Select(c, h, direction));
    FrameFieldPart(c, h, p, nullptr, dst);
  }
}

// --- Field pictures -------------------------------------------------------------

void FieldOne(SliceContext* c, const VideoFrame* ref, int select, int32_t offset, int32_t dst, const int32_t* fine) {
  RunStrips(kHalfPut, kLuma, FieldPred(ref, kLuma, offset, fine, select), kField, TargetOf(c, kLuma, dst, 2),
            c->residual);
}

void Field16x8(SliceContext* c, const VideoFrame* upper, const VideoFrame* lower, int direction,
               const int32_t* offsets, int32_t dst, const int32_t* fine) {
  const McTarget t = TargetOf(c, kLuma, dst, 2);
  const VideoFrame* refs[2] = {upper, lower};
  _Pragma("GCC unroll 2")
  for (int h = 0; h < 2; ++h) {
    const HalfPred p = FieldPred(refs[h], kLuma, offsets[h], fine + 2 * h, Select(c, h, direction));
    RunStrips(kHalfPut, kLuma, p, kFieldHalf[h], t, c->residual);
  }
}

}  // namespace

void PredictLumaFrameFwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  FrameOne(c, Forward(c), o, d, f);
}
void PredictLumaFrameBwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  FrameOne(c, Backward(c), o, d, f);
}

void PredictLumaFrameBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  const McTarget t = TargetOf(c, kLuma, d, 1);
  RunStrips(kHalfAccumulate, kLuma, FramePred(Forward(c), kLuma, o[0], f), kFrame, t, c->residual);
  RunStrips(kHalfAverage, kLuma, FramePred(Backward(c), kLuma, o[1], f + 2), kFrame, t, c->residual);
}

void CopySkippedLumaFrame_Half(SliceContext* c, int32_t offset) {
  const VideoPlane& to = Current(c)->luma;
  CopyMcRows(Forward(c)->luma.data + offset, to.data + offset, to.stride, 8, 8);
}

void AddZeroMvLumaFrame_Half(SliceContext* c, int32_t offset) {
  RunStrips(kHalfPut, kLuma, ZeroPred(Forward(c), kLuma, offset, 1), kFrameZero, TargetOf(c, kLuma, offset, 1),
            c->residual);
}

void PredictLumaFrameFieldFwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  FrameFieldOneDirection(c, Forward(c), 0, o, d, f);
}
void PredictLumaFrameFieldBwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  FrameFieldOneDirection(c, Backward(c), 1, o, d, f);
}

void PredictLumaFrameFieldBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  _Pragma("GCC unroll 2")
  for (int h = 0; h < 2; ++h) {
    const HalfPred a = FieldPred(Forward(c), kLuma, o[2 * h], f + 4 * h, Select(c, h, 0));
    const HalfPred b = FieldPred(Backward(c), kLuma, o[2 * h + 1], f + 4 * h + 2, Select(c, h, 1));
    FrameFieldPart(c, h, a, &b, d);
  }
}

// Top field from the reference's top field, then its bottom field; bottom
// field from the bottom field, then the top field.
void PredictLumaFrameDualPrime_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  _Pragma("GCC unroll 2")
  for (int h = 0; h < 2; ++h) {
    const HalfPred same = FieldPred(Forward(c), kLuma, o[2 * h], f + 4 * h, h);
    const HalfPred opposite = FieldPred(Forward(c), kLuma, o[2 * h + 1], f + 4 * h + 2, 1 - h);
    FrameFieldPart(c, h, same, &opposite, d);
  }
}

void PredictLumaFieldFwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  FieldOne(c, Forward(c), Select(c, 0, 0), o, d, f);
}
void PredictLumaFieldFromCurrentFrame_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  FieldOne(c, Current(c), Select(c, 0, 0), o, d, f);
}
void PredictLumaFieldBwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  FieldOne(c, Backward(c), Select(c, 0, 1), o, d, f);
}

void PredictLumaFieldBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  const McTarget t = TargetOf(c, kLuma, d, 2);
  RunStrips(kHalfAccumulate, kLuma, FieldPred(Forward(c), kLuma, o[0], f, Select(c, 0, 0)), kField, t, c->residual);
  RunStrips(kHalfAverage, kLuma, FieldPred(Backward(c), kLuma, o[1], f + 2, Select(c, 0, 1)), kField, t,
            c->residual);
}

void PredictLumaField16x8Fwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  const VideoFrame* upper = ForwardFieldReference(c, Select(c, 0, 0));
  const VideoFrame* lower = ForwardFieldReference(c, Select(c, 1, 0));
  Field16x8(c, upper, lower, 0, o, d, f);
}
void PredictLumaField16x8Bwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  Field16x8(c, Backward(c), Backward(c), 1, o, d, f);
}

void PredictLumaField16x8Bidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  const McTarget t = TargetOf(c, kLuma, d, 2);
  _Pragma("GCC unroll 2")
  for (int h = 0; h < 2; ++h) {
    const HalfPred a = FieldPred(Forward(c), kLuma, o[2 * h], f + 4 * h, Select(c, h, 0));
    const HalfPred b = FieldPred(Backward(c), kLuma, o[2 * h + 1], f + 4 * h + 2, Select(c, h, 1));
    RunStrips(kHalfAccumulate, kLuma, a, kFieldHalf[h], t, c->residual);
    RunStrips(kHalfAverage, kLuma, b, kFieldHalf[h], t, c->residual);
  }
}

void PredictLumaFieldDualPrime_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  const int parity = CurrentFieldParity(c);
  const VideoFrame* opposite = DualPrimeOppositeReference(c);
  const McTarget t = TargetOf(c, kLuma, d, 2);
  RunStrips(kHalfAccumulate, kLuma, FieldPred(Forward(c), kLuma, o[0], f, parity), kField, t, c->residual);
  RunStrips(kHalfAverage, kLuma, FieldPred(opposite, kLuma, o[1], f + 2, 1 - parity), kField, t, c->residual);
}

void CopySkippedLumaField_Half(SliceContext* c, int32_t offset) {
  const VideoPlane& to = Current(c)->luma;
  CopyMcRows(Forward(c)->luma.data + offset, to.data + offset, 2 * ptrdiff_t{to.stride}, 8, 8);
}

void AddZeroMvLumaField_Half(SliceContext* c, int32_t offset) {
  RunStrips(kHalfPut, kLuma, ZeroPred(Forward(c), kLuma, offset, 2), kField, TargetOf(c, kLuma, offset, 2),
            c->residual);
}

// --- Kernels ------------------------------------------------------------------------

void PutLumaFramePrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, int32_t stride, uint32_t k) {
  NamedFramePhase(kHalfPut, kLuma, s, d, r, stride, k, 4, 4, 32);
}

void PutLumaFrameFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfPut, kLuma, s, d, r, pitch, k, 4, 8, 32);
}
void AccumulateLumaFrameFieldPrediction_Half(const uint8_t* s, int16_t* r, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfAccumulate, kLuma, s, nullptr, r, pitch, k, 4, 8, 32);
}
void AverageLumaFrameFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfAverage, kLuma, s, d, a, pitch, k, 4, 8, 32);
}

void PutLumaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, int32_t pitch, ptrdiff_t half,
                                 uint32_t k) {
  NamedFieldRows(kHalfPut, kLuma, s, d, r, pitch, k, 4, 4, 16);
  if (k <= 31) NamedFieldRows(kHalfPut, kLuma, s + half, d + half, r + 32, pitch, k, 4, 4, 16);
}
void AccumulateLumaFieldPrediction_Half(const uint8_t* s, int16_t* r, int32_t pitch, ptrdiff_t half, uint32_t k) {
  NamedFieldRows(kHalfAccumulate, kLuma, s, nullptr, r, pitch, k, 4, 4, 16);
  if (k <= 31) NamedFieldRows(kHalfAccumulate, kLuma, s + half, nullptr, r + 32, pitch, k, 4, 4, 16);
}
void AverageLumaFieldPrediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, int32_t pitch, ptrdiff_t half,
                                     uint32_t k) {
  NamedFieldRows(kHalfAverage, kLuma, s, d, a, pitch, k, 4, 4, 16);
  if (k <= 31) NamedFieldRows(kHalfAverage, kLuma, s + half, d + half, a + 32, pitch, k, 4, 4, 16);
}

void PutLuma16x8Prediction_Half(const uint8_t* s, uint8_t* d, const int16_t* r, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfPut, kLuma, s, d, r, pitch, k, 4, 4, 16);
}
void AccumulateLuma16x8Prediction_Half(const uint8_t* s, int16_t* r, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfAccumulate, kLuma, s, nullptr, r, pitch, k, 4, 4, 16);
}
void AverageLuma16x8Prediction_Half(const uint8_t* s, uint8_t* d, const int16_t* a, int32_t pitch, uint32_t k) {
  NamedFieldRows(kHalfAverage, kLuma, s, d, a, pitch, k, 4, 4, 16);
}

}  // namespace orv
