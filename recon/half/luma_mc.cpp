// Half-scale luma motion compensation: the named entry points (the wrapper
// family over the luma layout's passes, recon/mc_entry_points.h) and kernels.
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
using LumaScale = Scale<kLumaLayout, kLuma>;
using LumaSkipped = Skipped<kLumaLayout, kLuma>;

}  // namespace

ORV_MC_DEFINE_ENTRY_POINTS(Luma, Half, Own, LumaScale, LumaSkipped)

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
