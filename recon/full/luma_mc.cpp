// Full-scale luma motion compensation: the named entry points.
#include "recon/full/luma_mc.h"

#include "recon/full/mc_wrappers.h"

namespace orv {

void PredictLumaFieldFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFieldBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldBwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFieldFromCurrentFrame_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFromCurrentFrame<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldBidir<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaField16x8Fwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Fwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaField16x8Bwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaField16x8Bidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bidir<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFieldDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldDualPrime<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void CopySkippedLumaField_Full(SliceContext* c, int32_t d) { mcw::CopySkippedField<kLumaMc>(c, d); }
void AddZeroMvLumaField_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvField<kLumaMc>(c, d); }

void PredictLumaFrameFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameFwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameBwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameBidir<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameFieldFwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldFwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameFieldBwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBwd<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameFieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBidir<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void PredictLumaFrameDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameDualPrime<mcw::Scale<kLumaMc>>(c, o, d, f);
}
void CopySkippedLumaFrame_Full(SliceContext* c, int32_t d) { mcw::CopySkippedFrame<kLumaMc>(c, d); }
void AddZeroMvLumaFrame_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvFrame<kLumaMc>(c, d); }

// --- Kernels ---------------------------------------------------------------------------

void PutLumaFieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower,
                                 int c) {
  const McKernelTable& k = ActiveMcKernels();
  k.put[kMcLumaLayout][c](s, step, d, step, r, r + 64, 8, 8);
  k.put[kMcLumaLayout][c](s + lower, step, d + lower, step, r + 128, r + 192, 8, 8);
}

void PutLumaFieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                      ptrdiff_t step, ptrdiff_t lower, int ca, int cb) {
  const McKernelTable& k = ActiveMcKernels();
  PutBidirColumn(k, kMcLumaLayout, sa, step, ca, sb, step, cb, d, step, r, r + 64, 8, 8);
  PutBidirColumn(k, kMcLumaLayout, sa + lower, step, ca, sb + lower, step, cb, d + lower, step, r + 128, r + 192, 8, 8);
}

void PutLuma16x8Prediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower, int c,
                                int upper) {
  const McKernelTable& k = ActiveMcKernels();
  if (upper) {
    k.put[kMcLumaLayout][c](s, step, d, step, r, r + 64, 8, 8);
  } else {
    k.put[kMcLumaLayout][c](s + lower, step, d + lower, step, r + 128, r + 192, 8, 8);
  }
}

void PutLuma16x8BidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r, ptrdiff_t step,
                                     ptrdiff_t lower, int ca, int cb, int upper) {
  const McKernelTable& k = ActiveMcKernels();
  if (upper) {
    PutBidirColumn(k, kMcLumaLayout, sa, step, ca, sb, step, cb, d, step, r, r + 64, 8, 8);
  } else {
    PutBidirColumn(k, kMcLumaLayout, sa + lower, step, ca, sb + lower, step, cb, d + lower, step, r + 128, r + 192, 8,
                   8);
  }
}

void PutLumaFramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower, int c,
                                 int fieldFlag) {
  const McKernelTable& k = ActiveMcKernels();
  const int half = fieldFlag ? 4 : 8;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  k.put[kMcLumaLayout][c](s, step, d, step, r, r + 128, rs, half);
  k.put[kMcLumaLayout][c](s + lower, step, d + lower, step, r + half * rs, r + 128 + half * rs, rs, half);
}

void PutLumaFrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                      ptrdiff_t step, ptrdiff_t lower, int ca, int cb, int fieldFlag) {
  const McKernelTable& k = ActiveMcKernels();
  const int half = fieldFlag ? 4 : 8;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  PutBidirColumn(k, kMcLumaLayout, sa, step, ca, sb, step, cb, d, step, r, r + 128, rs, half);
  PutBidirColumn(k, kMcLumaLayout, sa + lower, step, ca, sb + lower, step, cb, d + lower, step, r + half * rs,
                 r + 128 + half * rs, rs, half);
}

}  // namespace orv
