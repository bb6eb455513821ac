// Full-scale chroma motion compensation on the interleaved CbCr plane.
//
// The wrappers follow the luma ones (luma_mc.h) role for role, with the same
// arguments and list orders; the fine pairs are in half samples of the chroma
// plane (the handler derives the chroma vector for the chroma format). Cb and
// Cr are predicted with the same case, each from its own component (the
// horizontal neighbour of a sample is 2 bytes on), and each adds its own
// residual. Chroma macroblocks: 4:4:4 32 bytes x 16 rows, 4:2:2 16 x 16,
// 4:2:0 16 x 8 (rows are field rows in field pictures).
//
// Residual (values from the start of the macroblock residual):
//   field pictures   bitstream order: 4:4:4 Cb/Cr blocks 4/5 top-left, 8/9
//                    top-right, 6/7 bottom-left, 10/11 bottom-right; 4:2:2 4/5
//                    upper, 6/7 lower; 4:2:0 4/5
//   frame pictures   column order: 4:4:4 Cb 256 + 8r (left), 384 + 8r (right),
//                    Cr + 256; 4:2:2 Cb 256 + 8r, Cr 384 + 8r; 4:2:0 Cb
//                    256 + 8r, Cr 320 + 8r
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares, for Chroma444, Chroma422 and Chroma420, every
// PredictChroma<Format><Role>_Full and AddZeroMvChroma<Format>Field/Frame_Full,
// and CopySkippedChroma<Format>Field/Frame_Full for 4:4:4 and 4:2:2
// (recon/mc_entry_points.h). The 4:2:0 skipped copies (16 bytes x 8 rows)
// are in recon/copy_skipped_chroma_block.h.
ORV_MC_DECLARE_ENTRY_POINTS(Chroma444, Full, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma422, Full, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma420, Full, Shared)

// --- Kernels (plain pointers; every call covers Cb and Cr of its area) -------------
// 8 pairs x rows; residual = the Cb block, Cr the block after it (4:4:4 and
// 4:2:2 field pictures, one call per 8 x 8 area).
void PutChromaFieldPrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                   ptrdiff_t rowStep, int halfCase, int rows);
void PutChromaFieldBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                        const int16_t* residual, ptrdiff_t rowStep, int caseA, int caseB, int rows);
// 8 pairs x rows; residual = the macroblock residual (+ 32 for the lower 16x8
// half), Cb at 256 + 8r + k, Cr at 320 + 8r + k.
void PutChroma420FieldPrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      ptrdiff_t rowStep, int halfCase, int rows);
void PutChroma420FieldBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                           const int16_t* residual, ptrdiff_t rowStep, int caseA, int caseB, int rows);
// Whole frame macroblock (fieldFlag 0) or one field of it (fieldFlag 1: half
// the rows at the given row step, residual row r at 16r); residual = the
// macroblock residual (+ 8 for a bottom field).
void PutChroma444FramePrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      ptrdiff_t rowStep, int halfCase, int fieldFlag);
void PutChroma422FramePrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      ptrdiff_t rowStep, int halfCase, int fieldFlag);
void PutChroma420FramePrediction_Full(const uint8_t* source, uint8_t* destination, const int16_t* residual,
                                      ptrdiff_t rowStep, int halfCase, int fieldFlag);
void PutChroma444FrameBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                           const int16_t* residual, ptrdiff_t rowStep, int caseA, int caseB,
                                           int fieldFlag);
void PutChroma422FrameBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                           const int16_t* residual, ptrdiff_t rowStep, int caseA, int caseB,
                                           int fieldFlag);
void PutChroma420FrameBidirPrediction_Full(const uint8_t* sourceA, const uint8_t* sourceB, uint8_t* destination,
                                           const int16_t* residual, ptrdiff_t rowStep, int caseA, int caseB,
                                           int fieldFlag);

}  // namespace orv
