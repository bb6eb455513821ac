// Quarter-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0.
#include "recon/quarter/quarter_mc.h"
#include "recon/quarter/quarter_mc_wrappers.h"

namespace orv {

void PredictChroma444FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameFwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma444FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameBwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma444FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameBidir<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldFwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBidir<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameDualPrime<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma444Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedFrame<qmc::kChroma444>(context, destinationOffset);
}

void AddZeroMvChroma444Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvFrame<qmc::kChroma444>(context, destinationOffset);
}

void PredictChroma444FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldFwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma444FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldFromCurrentFrame<qmc::Scale<qmc::kChroma444>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma444FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldBwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma444FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldBidir<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Fwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bwd<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bidir<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma444FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldDualPrime<qmc::Scale<qmc::kChroma444>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma444Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedField<qmc::kChroma444>(context, destinationOffset);
}

void AddZeroMvChroma444Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvField<qmc::kChroma444>(context, destinationOffset);
}

void PredictChroma422FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameFwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma422FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameBwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma422FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameBidir<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldFwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBidir<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameDualPrime<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma422Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedFrame<qmc::kChroma422>(context, destinationOffset);
}

void AddZeroMvChroma422Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvFrame<qmc::kChroma422>(context, destinationOffset);
}

void PredictChroma422FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldFwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma422FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldFromCurrentFrame<qmc::Scale<qmc::kChroma422>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma422FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldBwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma422FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldBidir<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Fwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bwd<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bidir<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma422FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldDualPrime<qmc::Scale<qmc::kChroma422>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma422Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedField<qmc::kChroma422>(context, destinationOffset);
}

void AddZeroMvChroma422Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvField<qmc::kChroma422>(context, destinationOffset);
}

void PredictChroma420FrameFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameFwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma420FrameBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FrameBwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma420FrameBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameBidir<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420FrameFieldFwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldFwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420FrameFieldBwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                           int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420FrameFieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                             int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameFieldBidir<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420FrameDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FrameDualPrime<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma420Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedFrame<qmc::kChroma420>(context, destinationOffset);
}

void AddZeroMvChroma420Frame_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvFrame<qmc::kChroma420>(context, destinationOffset);
}

void PredictChroma420FieldFwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldFwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma420FieldFromCurrentFrame_Quarter(SliceContext* context, int32_t referenceOffset,
                                                   int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldFromCurrentFrame<qmc::Scale<qmc::kChroma420>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma420FieldBwd_Quarter(SliceContext* context, int32_t referenceOffset, int32_t destinationOffset,
                                      const int32_t* fine) {
  mcfamily::FieldBwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffset, destinationOffset, fine);
}

void PredictChroma420FieldBidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                        int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldBidir<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420Field16x8Fwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Fwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420Field16x8Bwd_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                          int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bwd<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420Field16x8Bidir_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::Field16x8Bidir<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void PredictChroma420FieldDualPrime_Quarter(SliceContext* context, const int32_t* referenceOffsets,
                                            int32_t destinationOffset, const int32_t* fine) {
  mcfamily::FieldDualPrime<qmc::Scale<qmc::kChroma420>>(context, referenceOffsets, destinationOffset, fine);
}

void CopySkippedChroma420Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::CopySkippedField<qmc::kChroma420>(context, destinationOffset);
}

void AddZeroMvChroma420Field_Quarter(SliceContext* context, int32_t destinationOffset) {
  qmc::AddZeroMvField<qmc::kChroma420>(context, destinationOffset);
}

}  // namespace orv
