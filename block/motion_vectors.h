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
