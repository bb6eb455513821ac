// Motion-vector reconstruction, shared by every scale.
//
// Vectors live in SliceContext.pmv [r vector][s direction][t component]:
// after a macroblock's vectors are reconstructed pmv holds them, and it is
// also the predictor of the next macroblock. Units are half samples of the
// full-size luma picture, with two exceptions the prediction handlers undo:
// the vertical component of a field vector in a frame picture is stored
// doubled, and MPEG-1 full-pel directions hold whole samples.
#pragma once

#include <cstdint>
#include <climits>

namespace orv {

struct SliceContext;

// All eight predictors to zero.
void ResetMotionPredictors(int32_t (*pmv)[2][2]);

// Updates the predictors of every direction flagged in the macroblock record
// from its motion codes (ISO/IEC 13818-2 7.6.3.1). A one-vector macroblock
// copies its vector into the second vector's predictors.
void ReconstructMotionVectors(SliceContext* context);

// One component: predictor p, motion_code c, motion_residual, r_size.
// Returns the wrapped vector. r_size is clamped to 0..14 so that no value a
// header can hold becomes a negative or oversized shift.
int32_t ReconstructMotionComponent(int32_t prediction, int32_t motionCode, int32_t motionResidual, int32_t rSize);

// r_size (f_code - 1) brought into 0..14.
inline int32_t ClampMotionRSize(int32_t rSize) { return rSize < 0 ? 0 : (rSize > 14 ? 14 : rSize); }

// ReconstructMotionComponent with r_size already in 0..14.
inline __attribute__((always_inline)) int32_t MotionComponent(int32_t prediction, int32_t motionCode,
                                                              int32_t motionResidual, int32_t r) {
  if (motionCode == 0) return prediction;
  // Vectors range over [-16f, 16f) with f = 1 << r; half is 16f.
  const int64_t half = int64_t{16} << r;
  const int64_t magnitude = motionCode < 0 ? -int64_t{motionCode} : int64_t{motionCode};
  int64_t delta = ((magnitude - 1) << r) + motionResidual + 1;
  if (motionCode < 0) delta = -delta;
  int64_t v = int64_t{prediction} + delta;
  // The wrap looks only at the side the delta went to.
  if (delta > 0) {
    if (v >= half) v -= 2 * half;
  } else if (v < -half) {
    v += 2 * half;
  }
  // Predictors come from earlier results of this function, so v stays far
  // inside 32 bits; the bound only guards a damaged record.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

// The delta a motion code adds with a zero residual at r_size r (0..14):
// ((|code| - 1) << r) + 1 with the code's sign, 0 for code 0. The header
// reader keeps it per code for the slice, so that a component costs one
// lookup rather than the arithmetic of the magnitude.
constexpr int32_t MotionCodeStep(int32_t motionCode, int32_t r) {
  if (motionCode == 0) return 0;
  const int32_t magnitude = motionCode < 0 ? -motionCode : motionCode;
  const int32_t step = ((magnitude - 1) << r) + 1;
  return motionCode < 0 ? -step : step;
}

// MotionComponent for the values a header can hold: motion_code in
// -16..16, `step` its MotionCodeStep, and a residual below 1 << r that is 0
// when the code is 0 (the header reads no residual then). The same result,
// shaped for the header reader, which reconstructs a component while it
// holds the code: the sign is a mask rather than a branch (neighbouring
// codes are unrelated, so that branch mispredicts), and the one branch left
// is taken only where the sum leaves the vector range, which
// MotionComponent then settles.
// `half` is 16 << r, the bound of the vector range, which the header reader
// keeps per slice.
inline __attribute__((always_inline)) int32_t MotionComponentOfStep(int32_t prediction, int32_t motionCode,
                                                                    int32_t step, int32_t motionResidual, int32_t r,
                                                                    int64_t half) {
  const int32_t sign = motionCode >> 31;  // -1 for a negative code
  const int32_t delta = step + ((motionResidual ^ sign) - sign);
  const int64_t v = int64_t{prediction} + delta;
  // Inside [-half, half) neither the wrap nor the 32-bit bound applies.
  if (uint64_t(v + half) >= uint64_t(2 * half)) [[unlikely]]
    return MotionComponent(prediction, motionCode, motionResidual, r);
  return int32_t(v);
}

inline __attribute__((always_inline)) int32_t MotionComponentOfStep(int32_t prediction, int32_t motionCode,
                                                                    int32_t step, int32_t motionResidual, int32_t r) {
  return MotionComponentOfStep(prediction, motionCode, step, motionResidual, r, int64_t{16} << r);
}

// Dual-prime vectors (ISO/IEC 13818-2 7.6.3.6) from pmv[0][0] and the
// macroblock's dmvector: field pictures write dualPrimeVector0 (opposite
// parity); frame pictures write dualPrimeVector0 (top field from bottom) and
// dualPrimeVector1 (bottom field from top).
void DeriveDualPrimeVectorsField(SliceContext* context);
void DeriveDualPrimeVectorsFrame(SliceContext* context);

// The predictor-reset rules that every reconstructor keeps, for an intra
// macroblock: with concealment vectors in an MPEG-2 picture only the forward
// predictors move (the flags are changed in the record, as reported), else
// all predictors are reset. `bPicture` also clears the backward flag.
void UpdatePredictorsForIntra(SliceContext* context, bool mpeg2, bool bPicture);

}  // namespace orv
