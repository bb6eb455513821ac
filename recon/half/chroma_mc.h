// Half-scale chroma motion compensation on the interleaved CbCr plane
// (Cb at even bytes, Cr at odd bytes; reduce coefficient 2).
//
// The entry points follow the luma ones (recon/half/luma_mc.h) role for role,
// with the same arguments and list orders; the fine parts belong to the
// chroma vector (the luma vector for 4:4:4, (x / 2, y) for 4:2:2, (x / 2,
// y / 2) for 4:2:0 and MPEG-1, truncating), in quarter pairs horizontally
// and quarter rows (frame vectors, & 15) or quarter field rows (field
// vectors, & 7) vertically. Source offsets are
// pitch x (4 chromaY + 4 coarse y) + 4 chromaX + 8 coarse x, destination
// offsets pitch x (4 chromaY [+ parity line in field pictures]) + 4 chromaX.
// Cb and Cr are predicted with the same case, each from its own component.
//
// Chroma of a macroblock: 4:2:0 4 pairs x 4 rows, 4:2:2 4 pairs x 8 rows,
// 4:4:4 8 pairs x 8 rows (field pictures: rows of the field). Residual,
// values from the start of SliceContext.residual:
//   frame pictures  column order, rows in plane order: Cb 64 + 4 row (4:4:4
//                   right column 96 + 4 row), Cr 16 (4:2:0), 32 (4:2:2) or
//                   64 (4:4:4) values after its Cb value
//   field pictures  bitstream order, Cr 16 values after Cb: 4:2:0 4/5;
//                   4:2:2 4/5 upper, 6/7 lower; 4:4:4 4/5 top-left, 8/9
//                   top-right, 6/7 bottom-left, 10/11 bottom-right
// Bidirectional and dual-prime predictions leave 2 x residual + first
// prediction in the chroma values. No read leaves a reference plane.
//
// The 4:4:4 skipped copies are the shared 16 x 8 block copies of
// recon/copy_skipped_chroma_block.h.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares, for Chroma420 (also MPEG-1), Chroma422 and Chroma444, every
// PredictChroma<Format><Role>_Half and AddZeroMvChroma<Format>Field/Frame_Half,
// and CopySkippedChroma<Format>Field/Frame_Half for 4:2:0 and 4:2:2
// (recon/mc_entry_points.h). The skipped copies of P pictures take the
// co-located chroma of the forward reference (field pictures: the field of
// the same parity).
ORV_MC_DECLARE_ENTRY_POINTS(Chroma420, Half, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma422, Half, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma444, Half, Shared)

// --- Kernels (plain pointers, no footprint test) -----------------------------------
// caseIndex above 31 (unsigned): nothing is read or written.
//
// Frame prediction of one region, 4 pairs x 4 lines: caseIndex = fx + 4 x
// phase; residual at the region's Cb block (rows 4 values apart), Cr 16, 32
// or 64 values on by format.
void PutChroma420FramePrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma420FramePrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                             uint32_t caseIndex);
void AverageChroma420FramePrediction_Half(const uint8_t* source, uint8_t* destination,
                                          const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);
void PutChroma422FramePrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma422FramePrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                             uint32_t caseIndex);
void AverageChroma422FramePrediction_Half(const uint8_t* source, uint8_t* destination,
                                          const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);
void PutChroma444FramePrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma444FramePrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                             uint32_t caseIndex);
void AverageChroma444FramePrediction_Half(const uint8_t* source, uint8_t* destination,
                                          const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);
// Field part of a frame macroblock, 4 pairs x 2 field rows (rows 2 x pitch
// apart): caseIndex = fx + 4 x select + 8 x fy; residual rows 8 values apart.
void PutChroma420FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                           const int16_t* residual, uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma420FrameFieldPrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                                  uint32_t caseIndex);
void AverageChroma420FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                               const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);
void PutChroma422FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                           const int16_t* residual, uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma422FrameFieldPrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                                  uint32_t caseIndex);
void AverageChroma422FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                               const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);
void PutChroma444FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                           const int16_t* residual, uint32_t pitch, uint32_t caseIndex);
void AccumulateChroma444FrameFieldPrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                                  uint32_t caseIndex);
void AverageChroma444FrameFieldPrediction_Half(const uint8_t* source, uint8_t* destination,
                                               const int16_t* accumulator, uint32_t pitch, uint32_t caseIndex);

// Strip of a field-picture macroblock, 4 pairs x rowCount field rows (at most
// 4; 0 or less: nothing): caseIndex = fx + 4 x select + 8 x fy; residual rows
// 4 values apart, Cr 16 values after Cb.
void PutChromaFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                   uint32_t pitch, uint32_t caseIndex, int32_t rowCount);
void AccumulateChromaFieldPrediction_Half(const uint8_t* source, int16_t* residual, uint32_t pitch,
                                          uint32_t caseIndex, int32_t rowCount);
void AverageChromaFieldPrediction_Half(const uint8_t* source, uint8_t* destination, const int16_t* accumulator,
                                       uint32_t pitch, uint32_t caseIndex, int32_t rowCount);

}  // namespace orv
