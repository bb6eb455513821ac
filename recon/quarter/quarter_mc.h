// Quarter-scale motion compensation (reduce coefficient 4), luma and chroma.
//
// The quarter picture keeps the field structure: reduced row 2j + f holds
// field f. A macroblock is 4 x 4 luma samples (frame pictures: 4 rows
// alternating between the fields; field pictures: 4 rows of its own field,
// 2 x stride apart); its chroma is 4:4:4 four CbCr pairs by 4 rows, 4:2:2 two
// pairs by 4, 4:2:0 two pairs by 2 (field pictures: rows of its field).
//
// Arguments, as the prediction handlers make them (all byte offsets):
//   referenceOffset(s)  (pitch x (Y + coarse y) + X + k x coarse x) x 2 in
//                       frame pictures, 2 x (pitch x (Y + (mv_y >> 3)) + X +
//                       k x (mv_x >> 4)) in field pictures, k = 1 luma, 2
//                       chroma; never including a field select
//   destinationOffset   frame pictures (pitch x Y + X) x 2; field pictures
//                       pitch x (2Y + pictureStructure - 1) + 2X
//   fine                (fx, fy) per offset: fx = v_x & 15; fy = v_y & 15
//                       for frame prediction, field vector & 7 otherwise
// with (X, Y) = (lumaX, lumaY) or (chromaX, chromaY) of the SliceContext.
// Lists, in order:
//   FrameBidir / FieldBidir     forward, backward
//   FrameField Fwd / Bwd        top-field vector, bottom-field vector
//   FrameFieldBidir             fwd top, bwd top, fwd bottom, bwd bottom
//   FrameDualPrime              top same parity, top from the other field,
//                               bottom same parity, bottom from the other
//   Field16x8 Fwd / Bwd         upper, lower
//   Field16x8Bidir              fwd upper, bwd upper, fwd lower, bwd lower
//   FieldDualPrime              same parity, opposite parity
// The skipped copy and the zero-vector prediction take the destination
// offset for both pictures.
//
// Results: one prediction is clamp(prediction + residual); bidirectional and
// dual-prime predictions run in two passes through the residual
// (accumulate: 2 x residual + first; average: (that + second) >> 1), so the
// mean of the two predictions rounds down and the residual is used up. The
// residual is SliceContext.residual, the quarter-scale MacroblockResidual
// (luma at values 0..15, chroma from value 16).
//
// References: forward and backward as named; FieldFromCurrentFrame and, in
// the second field of a P picture, the 16x8 forward halves whose select names
// the other parity and the opposite-parity pass of FieldDualPrime read the
// picture being decoded (its other field, which is finished). Vectors are
// not bounded by the stream: a footprint that leaves a reference plane is
// read from an edge-extended copy. A destination outside the current picture
// is not written.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"

namespace orv {

// --- Luma, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictLumaFrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine);
void PredictLumaFrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine);
void PredictLumaFrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                   const int32_t* fine);
void PredictLumaFrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictLumaFrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictLumaFrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictLumaFrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine);
void CopySkippedLumaFrame_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvLumaFrame_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Luma, field pictures ---
void PredictLumaFieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine);
void PredictLumaFieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                              const int32_t* fine);
void PredictLumaFieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine);
void PredictLumaFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                   const int32_t* fine);
void PredictLumaField16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fine);
void PredictLumaField16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fine);
void PredictLumaField16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine);
void PredictLumaFieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine);
void CopySkippedLumaField_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvLumaField_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma444, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma444FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma444FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma444FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma444Frame_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma444Frame_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma444, field pictures ---
void PredictChroma444FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma444FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma444FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma444Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma444Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma444Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void PredictChroma444FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma444Field_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma444Field_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma422, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma422FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma422FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma422FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma422Frame_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma422Frame_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma422, field pictures ---
void PredictChroma422FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma422FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma422FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma422Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma422Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma422Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void PredictChroma422FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma422Field_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma422Field_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma420, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma420FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma420FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma420FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma420Frame_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma420Frame_Quarter(SliceContext* context, int32_t destinationOffset);

// --- Chroma420, field pictures ---
void PredictChroma420FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma420FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine);
void PredictChroma420FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine);
void PredictChroma420Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma420Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine);
void PredictChroma420Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void PredictChroma420FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine);
void CopySkippedChroma420Field_Quarter(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma420Field_Quarter(SliceContext* context, int32_t destinationOffset);

}  // namespace orv
