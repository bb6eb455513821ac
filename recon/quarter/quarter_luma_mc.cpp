// Quarter-scale luma prediction entry points.
#include "recon/quarter/quarter_mc.h"
#include "recon/quarter/quarter_mc_wrappers.h"

namespace orv {

void PredictLumaFrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine) {
  mcfamily::FrameFwd<qmc::Scale<qmc::kLuma>>(context, referenceOffset, destinationOffset, fine);
}

void PredictLumaFrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine) {
  mcfamily::FrameBwd<qmc::Scale<qmc::kLuma>>(context, referenceOffset, destinationOffset, fine);
}

void PredictLumaFrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                   const int32_t* fine) {
  mcfamily::FrameBidir<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaFrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameFieldFwd<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaFrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameFieldBwd<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaFrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBidir<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaFrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameDualPrime<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedLumaFrame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedFrame<qmc::kLuma>(context, destinationOffset);
}

void AddZeroMvLumaFrame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvFrame<qmc::kLuma>(context, destinationOffset);
}

void PredictLumaFieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine) {
  mcfamily::FieldFwd<qmc::Scale<qmc::kLuma>>(context, referenceOffset, destinationOffset, fine);
}

void PredictLumaFieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                              const int32_t* fine) {
  mcfamily::FieldFromCurrentFrame<qmc::Scale<qmc::kLuma>>(context, referenceOffset, destinationOffset, fine);
}

void PredictLumaFieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                 const int32_t* fine) {
  mcfamily::FieldBwd<qmc::Scale<qmc::kLuma>>(context, referenceOffset, destinationOffset, fine);
}

void PredictLumaFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                   const int32_t* fine) {
  mcfamily::FieldBidir<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaField16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fine) {
  mcfamily::Field16x8Fwd<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaField16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets, int32_t destinationOffset,
                                     const int32_t* fine) {
  mcfamily::Field16x8Bwd<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaField16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bidir<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictLumaFieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                       int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldDualPrime<qmc::Scale<qmc::kLuma>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedLumaField_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedField<qmc::kLuma>(context, destinationOffset);
}

void AddZeroMvLumaField_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvField<qmc::kLuma>(context, destinationOffset);
}

}  // namespace orv
