// Half-scale luma motion compensation (reduce coefficient 2).
//
// A macroblock's luma is 8 x 8 samples of the reduced picture, which keeps
// the fields interleaved (even rows top field, odd rows bottom field).
// Entry points take the worker's context, the source offset(s) (byte offsets
// in the reference luma plane of the macroblock moved by the coarse vector
// parts, always on a top-field row, never including a field select), the
// destination offset (field pictures: including the field's parity line)
// and the fine parts as {x, y} pairs, one per source offset:
//
//   frame prediction        x = vx & 15, y = vy & 15 (quarter samples; y >> 3
//                           whole line pairs, y & 7 the vertical phase)
//   field-row prediction    x = vx & 15, y = vy & 7 (quarter field rows)
//
// List orders:
//   FrameBidir, FieldBidir           forward, backward
//   FrameField Fwd / Bwd             top field, bottom field
//   FrameFieldBidir                  top fwd, top bwd, bottom fwd, bottom bwd
//   FrameDualPrime                   top same parity, top opposite, bottom
//                                    same parity, bottom opposite
//   Field16x8 Fwd / Bwd              upper, lower
//   Field16x8Bidir                   upper fwd, upper bwd, lower fwd, lower bwd
//   FieldDualPrime                   same parity, opposite parity
//
// They read the references, field selects, picture state and residual
// (SliceContext.residual, the half-scale MacroblockResidual) through the
// context. Bidirectional and dual-prime predictions leave 2 x residual + first
// prediction in the residual's luma values. No read leaves a reference plane:
// a vector that points outside is predicted from the plane's edge samples.
//
// References: as named. Field16x8Fwd takes each half from the forward
// reference or, in the second field of a P picture when its select names the
// other parity, from the current picture. FieldDualPrime takes the same
// parity from the forward reference, the opposite parity from the current
// picture in a second field, else from the forward reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares every PredictLuma<Role>_Half, CopySkippedLumaField/Frame_Half and
// AddZeroMvLumaField/Frame_Half (recon/mc_entry_points.h).
ORV_MC_DECLARE_ENTRY_POINTS(Luma, Half, Own)

// --- Kernels (plain pointers, no footprint test) -----------------------------------
// caseIndex above 31 (unsigned): nothing is read or written.
//
// Frame prediction, 8 x 8: caseIndex = fx + 4 x phase; residual = luma block 0
// of the column-order residual (value 4r + (c & 3) + 32 (c >> 2)).
void PutLumaFramePrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual, int32_t stride,
                                 uint32_t caseIndex);
// One field of a frame macroblock, 8 x 4 field rows (rows 2 x pitch apart):
// caseIndex = fx + 4 x (select + 2 fy); residual rows 8 values apart, right
// half 32 values on.
void PutLumaFrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      int32_t pitch, uint32_t caseIndex);
void AccumulateLumaFrameFieldPrediction_Half(const uint8_t* source, int16_t* residual, int32_t pitch,
                                             uint32_t caseIndex);
void AverageLumaFrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* accumulator,
                                          int32_t pitch, uint32_t caseIndex);
// Field-picture macroblock, 8 x 8 field rows; rows 4..7 at + halfOffset bytes
// (source and destination); residual quadrants in bitstream block order.
void PutLumaFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual, int32_t pitch,
                                 ptrdiff_t halfOffset, uint32_t caseIndex);
void AccumulateLumaFieldPrediction_Half(const uint8_t* source, int16_t* residual, int32_t pitch, ptrdiff_t halfOffset,
                                        uint32_t caseIndex);
void AverageLumaFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* accumulator,
                                     int32_t pitch, ptrdiff_t halfOffset, uint32_t caseIndex);
// One 16x8 half, 8 x 4 field rows; residual rows 4 values apart, right half 16 on.
void PutLuma16x8Prediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual, int32_t pitch,
                                uint32_t caseIndex);
void AccumulateLuma16x8Prediction_Half(const uint8_t* source, int16_t* residual, int32_t pitch, uint32_t caseIndex);
void AverageLuma16x8Prediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* accumulator,
                                    int32_t pitch, uint32_t caseIndex);

}  // namespace orv
