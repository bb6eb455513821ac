// Eighth-scale motion compensation (reduce coefficient 8), luma and chroma.
//
// The eighth picture is progressive: one sample per 8x8 block of the coded
// picture. A frame-picture macroblock is 2 x 2 luma samples, a field-picture
// macroblock 2 x 4 (its 16 field lines are 32 frame lines), and both fields
// of a frame write the same rows. Chroma per macroblock: 4:4:4 two CbCr pairs,
// 4:2:2 one pair, by 2 rows (frame) or 4 (field); 4:2:0 one pair by 1 or 2.
//
// Arguments, as the prediction handlers make them:
//   referenceOffset(s)  stride x (Y + vertical integer part) + X + k x
//                       horizontal integer part (k = 1 luma, 2 chroma), with
//                       (X, Y) = (lumaX, lumaY) or (chromaX, chromaY); the
//                       integer parts are x >> 4 and y >> 4 (frame vectors)
//                       or y >> 3 (field vectors)
//   destinationOffset   stride x Y + X (no row for the field parity)
//   fractions           (fx, fine) per offset: fx = x & 15; frame vectors
//                       fine = y & 15, field vectors y & 7 (the function
//                       samples them at the phase (select + 2 x fine) & 15)
// Lists, in order:
//   FieldBidir / FrameBidir     forward, backward
//   Field16x8 Fwd / Bwd         upper, lower
//   Field16x8Bidir              fwd upper, bwd upper, fwd lower, bwd lower
//   FieldDualPrime              same parity, opposite parity
//   FrameField Fwd / Bwd        top-field vector, bottom-field vector
//   FrameFieldBidir             fwd top, bwd top, fwd bottom, bwd bottom
//   FrameDualPrime              base vector, dualPrimeVector0, base vector,
//                               dualPrimeVector1
// The skipped copy and the zero-vector prediction take the destination
// offset for both pictures.
//
// Results: every sample is its one, two or four bilinear terms rounded once,
// plus the residual (SliceContext.residual, the eighth-scale
// MacroblockResidual), clamped. In the second field of a frame the luma is
// averaged with what the first field left, ((P + old + 1) >> 1) + R, and the
// skipped copy stores (reference + old + 1) >> 1; chroma is replaced.
//
// References: as named. The first field of the picture being decoded, which
// the second field of a frame may predict from, is read from the copy the
// stream took of it before the second field's workers started rewriting the
// same rows: FieldFromCurrentFrame reads it; Field16x8Fwd reads it, in the
// second field of a P picture, for a vector whose select names the other
// parity; FieldDualPrime's opposite-parity term reads it in a second field.
// Vectors are not bounded by the stream: a footprint that leaves a reference
// plane is read from an edge-extended copy. A destination outside the
// current picture is not written.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"

namespace orv {

// --- Luma, field pictures ---
void PredictLumaFieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions);
void PredictLumaFieldFromCurrentFrame_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                             const int32_t* fractions);
void PredictLumaFieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions);
void PredictLumaFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                  const int32_t* fractions);
void PredictLumaField16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                    const int32_t* fractions);
void PredictLumaField16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                    const int32_t* fractions);
void PredictLumaField16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions);
void PredictLumaFieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions);
void CopySkippedLumaField_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvLumaField_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Luma, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictLumaFrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions);
void PredictLumaFrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions);
void PredictLumaFrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                  const int32_t* fractions);
void PredictLumaFrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictLumaFrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictLumaFrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictLumaFrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions);
void CopySkippedLumaFrame_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvLumaFrame_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma444, field pictures ---
void PredictChroma444FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma444FieldFromCurrentFrame_Eighth(SliceContext* context, int32_t referenceOffset,
                                                  int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma444FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma444Field_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma444Field_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma444, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma444FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma444FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma444FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions);
void PredictChroma444FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma444Frame_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma444Frame_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma422, field pictures ---
void PredictChroma422FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma422FieldFromCurrentFrame_Eighth(SliceContext* context, int32_t referenceOffset,
                                                  int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma422FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma422Field_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma422Field_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma422, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma422FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma422FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma422FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions);
void PredictChroma422FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma422Frame_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma422Frame_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma420, field pictures ---
void PredictChroma420FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma420FieldFromCurrentFrame_Eighth(SliceContext* context, int32_t referenceOffset,
                                                  int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma420FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma420Field_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma420Field_Eighth(SliceContext* context, int32_t destinationOffset);

// --- Chroma420, frame pictures (MPEG-1 uses the 4:2:0 and luma members) ---
void PredictChroma420FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma420FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions);
void PredictChroma420FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions);
void PredictChroma420FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions);
void CopySkippedChroma420Frame_Eighth(SliceContext* context, int32_t destinationOffset);
void AddZeroMvChroma420Frame_Eighth(SliceContext* context, int32_t destinationOffset);

}  // namespace orv
