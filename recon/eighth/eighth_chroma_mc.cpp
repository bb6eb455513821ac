// Eighth-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

namespace emc {
// Residual maps: base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
// Chroma from value 4, Cr one value after Cb. 4:4:4 frame: Cb 4 8 over 6 10;
// field: the same blocks, their lower halves 32 further (rows 1 and 3).
// 4:2:2: Cb 4 over 6. 4:2:0: Cb 4 (field pictures: lower half at 36).
inline constexpr Component kChroma444 = {true, 2, 2, 4, {4, 1, 4, 0, 2}, {4, 1, 4, 2, 32}};
inline constexpr Component kChroma422 = {true, 1, 2, 4, {4, 1, 0, 0, 2}, {4, 1, 0, 2, 32}};
inline constexpr Component kChroma420 = {true, 1, 1, 2, {4, 1, 0, 0, 0}, {4, 1, 0, 0, 32}};
}  // namespace emc

void PredictChroma444FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldFwd<emc::kChroma444>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma444FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldBwd<emc::kChroma444>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma444FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldBidir<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Fwd<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bwd<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bidir<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldDualPrime<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma444Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedField<emc::kChroma444>(context, destinationOffset);
}

void AddZeroMvChroma444Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvField<emc::kChroma444>(context, destinationOffset);
}

void PredictChroma444FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameFwd<emc::kChroma444>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma444FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameBwd<emc::kChroma444>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma444FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameBidir<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldFwd<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBwd<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBidir<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma444FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameDualPrime<emc::kChroma444>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma444Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedFrame<emc::kChroma444>(context, destinationOffset);
}

void AddZeroMvChroma444Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvFrame<emc::kChroma444>(context, destinationOffset);
}

void PredictChroma422FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldFwd<emc::kChroma422>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma422FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldBwd<emc::kChroma422>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma422FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldBidir<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Fwd<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bwd<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bidir<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldDualPrime<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma422Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedField<emc::kChroma422>(context, destinationOffset);
}

void AddZeroMvChroma422Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvField<emc::kChroma422>(context, destinationOffset);
}

void PredictChroma422FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameFwd<emc::kChroma422>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma422FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameBwd<emc::kChroma422>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma422FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameBidir<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldFwd<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBwd<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBidir<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma422FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameDualPrime<emc::kChroma422>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma422Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedFrame<emc::kChroma422>(context, destinationOffset);
}

void AddZeroMvChroma422Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvFrame<emc::kChroma422>(context, destinationOffset);
}

void PredictChroma420FieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldFwd<emc::kChroma420>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma420FieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FieldBwd<emc::kChroma420>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma420FieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldBidir<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420Field16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Fwd<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420Field16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                         int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bwd<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420Field16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::Field16x8Bidir<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420FieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FieldDualPrime<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma420Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedField<emc::kChroma420>(context, destinationOffset);
}

void AddZeroMvChroma420Field_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvField<emc::kChroma420>(context, destinationOffset);
}

void PredictChroma420FrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameFwd<emc::kChroma420>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma420FrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameBwd<emc::kChroma420>(context, referenceOffset, destinationOffset, fractions);
}

void PredictChroma420FrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameBidir<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420FrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldFwd<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420FrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBwd<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420FrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBidir<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictChroma420FrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameDualPrime<emc::kChroma420>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedChroma420Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedFrame<emc::kChroma420>(context, destinationOffset);
}

void AddZeroMvChroma420Frame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvFrame<emc::kChroma420>(context, destinationOffset);
}

}  // namespace orv
