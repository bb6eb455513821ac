// Full-scale luma motion compensation.
//
// Wrappers (one per prediction kind, direction and picture structure) take
// the worker's context, the reference offset (one value when the call forms
// one prediction, else a list), the destination offset and a list of fine
// (fx, fy) pairs in half samples, one pair per reference offset:
//   int32_t fine[2 * n] = {fx0, fy0, fx1, fy1, ...}
// They read the references, selects, residual and picture state through the
// context and write the 16 x 16 luma block into the current picture.
// Reference offsets never include a field parity; destination offsets of
// field pictures include the field's parity line. List orders:
//   Bidir                 forward, backward
//   16x8 Fwd / Bwd        upper, lower
//   16x8 Bidir            fwd upper, bwd upper, fwd lower, bwd lower
//   FieldDualPrime        same parity, opposite parity
//   FrameField Fwd / Bwd  top field, bottom field
//   FrameFieldBidir       fwd top, bwd top, fwd bottom, bwd bottom
//   FrameDualPrime        top from top, top from bottom, bottom from bottom,
//                         bottom from top
//
// Kernels (plain pointers; row step and lower-half offset in bytes, residual
// the macroblock's first luma value) are the same predictions without the
// footprint test; the wrappers reach the same column kernels directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares every PredictLuma<Role>_Full, CopySkippedLumaField/Frame_Full and
// AddZeroMvLumaField/Frame_Full (recon/mc_entry_points.h). Row step: 2S in
// field pictures; S in frame pictures and MPEG-1, 2S there for field
// prediction and dual-prime.
ORV_MC_DECLARE_ENTRY_POINTS(Luma, Full, Own)

// --- Kernels -------------------------------------------------------------------------
// Field macroblock: blocks 0, 1 in rows 0-7 at the given addresses, blocks 2, 3
// in rows 0-7 at source and destination + lowerHalfOffset; bitstream order.
void PutLumaFieldPrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                 ptrdiff_t rowStep, ptrdiff_t lowerHalfOffset, int halfCase);
void PutLumaFieldBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                      const int16_t* residual, ptrdiff_t rowStep, ptrdiff_t lowerHalfOffset, int caseA,
                                      int caseB);
// upper 1: blocks 0, 1 at the given addresses; upper 0: blocks 2, 3 at
// + lowerHalfOffset. The residual address is the same for both halves.
void PutLuma16x8Prediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual, ptrdiff_t rowStep,
                                ptrdiff_t lowerHalfOffset, int halfCase, int upper);
void PutLuma16x8BidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                     const int16_t* residual, ptrdiff_t rowStep, ptrdiff_t lowerHalfOffset, int caseA,
                                     int caseB, int upper);
// fieldFlag 0: 16 rows, rows 8-15 at lowerHalfOffset, residual row r at 8r of
// each column (column order); fieldFlag 1: 8 rows, rows 4-7 at
// lowerHalfOffset, residual row r at 16r.
void PutLumaFramePrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                 ptrdiff_t rowStep, ptrdiff_t lowerHalfOffset, int halfCase, int fieldFlag);
void PutLumaFrameBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                      const int16_t* residual, ptrdiff_t rowStep, ptrdiff_t lowerHalfOffset, int caseA,
                                      int caseB, int fieldFlag);

}  // namespace orv
