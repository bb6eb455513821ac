// Half-scale luma motion compensation: the named entry points and kernels.
#include "recon/half/luma_mc.h"

#include "recon/half/mc_predict.h"

namespace orv {
namespace {

using namespace halfmc;

// The `chroma` argument of the shared helpers: these are luma predictions.
constexpr bool kLuma = false;

// Frame prediction: 4 line pairs; residual in column order (left column
// values 0..31, right column 32..63, rows 4 values apart). One field of a
// frame macroblock: field rows of the column-order residual are 8 values
// apart, the bottom field's 4 values after the top field's. Zero vector in
// frame pictures: 8 lines, same residual. Field pictures: quadrants in
// bitstream block order.
constexpr HalfLayout kLumaLayout{
    {1, {{0, 0, 4, 0}}, 4, 32},
    {{1, {{0, 0, 4, 0}}, 8, 32}, {1, {{0, 0, 4, 4}}, 8, 32}},
    {1, {{0, 0, 8, 0}}, 4, 32},
    {2, {{0, 0, 4, 0}, {4, 0, 4, 32}}, 4, 16},
    {{1, {{0, 0, 4, 0}}, 4, 16}, {1, {{4, 0, 4, 32}}, 4, 16}},
    8,
};
using Luma = Scale<kLumaLayout, kLuma>;

}  // namespace

void PredictLumaFrameFwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameFwd<Luma>(c, o, d, f);
}
void PredictLumaFrameBwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameBwd<Luma>(c, o, d, f);
}
void PredictLumaFrameBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameBidir<Luma>(c, o, d, f);
}

void CopySkippedLumaFrame_Half(SliceContext* c, int32_t offset) {
  CopyColocatedRows(c, kLuma, offset, 1, 8, kLumaLayout.copyRows);
}

void AddZeroMvLumaFrame_Half(SliceContext* c, int32_t offset) {
  RunStrips(*c->halfMcKernels, kHalfPut, kLuma, ZeroPred(Forward(c), kLuma, offset, 1), kLumaLayout.frameZero,
            TargetOf(c, kLuma, offset, 1), c->residual);
}

void PredictLumaFrameFieldFwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldFwd<Luma>(c, o, d, f);
}
void PredictLumaFrameFieldBwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBwd<Luma>(c, o, d, f);
}
void PredictLumaFrameFieldBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBidir<Luma>(c, o, d, f);
}
void PredictLumaFrameDualPrime_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameDualPrime<Luma>(c, o, d, f);
}

void PredictLumaFieldFwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFwd<Luma>(c, o, d, f);
}
void PredictLumaFieldFromCurrentFrame_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFromCurrentFrame<Luma>(c, o, d, f);
}
void PredictLumaFieldBwd_Half(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldBwd<Luma>(c, o, d, f);
}
void PredictLumaFieldBidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldBidir<Luma>(c, o, d, f);
}
void PredictLumaField16x8Fwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Fwd<Luma>(c, o, d, f);
}
void PredictLumaField16x8Bwd_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bwd<Luma>(c, o, d, f);
}
void PredictLumaField16x8Bidir_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bidir<Luma>(c, o, d, f);
}
void PredictLumaFieldDualPrime_Half(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldDualPrime<Luma>(c, o, d, f);
}

void CopySkippedLumaField_Half(SliceContext* c, int32_t offset) {
  CopyColocatedRows(c, kLuma, offset, 2, 8, kLumaLayout.copyRows);
}

void AddZeroMvLumaField_Half(SliceContext* c, int32_t offset) {
  RunStrips(*c->halfMcKernels, kHalfPut, kLuma, ZeroPred(Forward(c), kLuma, offset, 2), kLumaLayout.field,
            TargetOf(c, kLuma, offset, 2), c->residual);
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
