// Eighth-scale luma prediction entry points.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

namespace emc {
// Residual maps: base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
// Luma: frame pictures value 2r + c (blocks 0 1 / 2 3); field pictures the
// upper halves of blocks 0, 1 (row 0), their lower halves at 32 + (row 1),
// then blocks 2, 3 likewise (rows 2, 3).
inline constexpr Component kLuma = {false, 2, 2, 4, {0, 0, 1, 0, 2}, {0, 0, 1, 2, 32}};
}  // namespace emc

void PredictLumaFieldFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions) {
  emc::FieldFwd<emc::kLuma>(context, referenceOffset, destinationOffset, fractions);
}

void PredictLumaFieldBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions) {
  emc::FieldBwd<emc::kLuma>(context, referenceOffset, destinationOffset, fractions);
}

void PredictLumaFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                  const int32_t* fractions) {
  emc::FieldBidir<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaField16x8Fwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                    const int32_t* fractions) {
  emc::Field16x8Fwd<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaField16x8Bwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                    const int32_t* fractions) {
  emc::Field16x8Bwd<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaField16x8Bidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions) {
  emc::Field16x8Bidir<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaFieldDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions) {
  emc::FieldDualPrime<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedLumaField_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedField<emc::kLuma>(context, destinationOffset);
}

void AddZeroMvLumaField_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvField<emc::kLuma>(context, destinationOffset);
}

void PredictLumaFrameFwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions) {
  emc::FrameFwd<emc::kLuma>(context, referenceOffset, destinationOffset, fractions);
}

void PredictLumaFrameBwd_Eighth(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                const int32_t* fractions) {
  emc::FrameBwd<emc::kLuma>(context, referenceOffset, destinationOffset, fractions);
}

void PredictLumaFrameBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                  const int32_t* fractions) {
  emc::FrameBidir<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaFrameFieldFwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameFieldFwd<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaFrameFieldBwd_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fractions) {
  emc::FrameFieldBwd<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaFrameFieldBidir_Eighth(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fractions) {
  emc::FrameFieldBidir<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void PredictLumaFrameDualPrime_Eighth(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fractions) {
  emc::FrameDualPrime<emc::kLuma>(context, referenceOffsets, destinationOffset, fractions);
}

void CopySkippedLumaFrame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::CopySkippedFrame<emc::kLuma>(context, destinationOffset);
}

void AddZeroMvLumaFrame_Eighth(SliceContext* context, int32_t destinationOffset) {
  emc::AddZeroMvFrame<emc::kLuma>(context, destinationOffset);
}

}  // namespace orv
