// Full-scale luma motion compensation: the named entry points.
#include "recon/full/luma_mc.h"

#include "recon/full/mc_wrappers.h"
#include "recon/full/named_kernel_columns.h"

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

namespace {

// The block shapes (luma_mc.h): blocks 0, 1 at the given addresses, 2, 3 at
// + lower.
template <class Op>
void FieldShape(const Op& op, const int16_t* r, ptrdiff_t lower) {
  op(0, r, r + 64, 8, 8);
  op(lower, r + 128, r + 192, 8, 8);
}
template <class Op>
void Shape16x8(const Op& op, const int16_t* r, ptrdiff_t lower, int upper) {
  if (upper) {
    op(0, r, r + 64, 8, 8);
  } else {
    op(lower, r + 128, r + 192, 8, 8);
  }
}
template <class Op>
void FrameShape(const Op& op, const int16_t* r, ptrdiff_t lower, int fieldFlag) {
  const int half = fieldFlag ? 4 : 8;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  op(0, r, r + 128, rs, half);
  op(lower, r + half * rs, r + 128 + half * rs, rs, half);
}

}  // namespace

void PutLumaFieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower,
                                 int c) {
  FieldShape(named::Put(kMcLumaLayout, s, d, step, c), r, lower);
}
void PutLumaFieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                      ptrdiff_t step, ptrdiff_t lower, int ca, int cb) {
  FieldShape(named::Bidir(kMcLumaLayout, sa, sb, d, step, ca, cb), r, lower);
}
void PutLuma16x8Prediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower, int c,
                                int upper) {
  Shape16x8(named::Put(kMcLumaLayout, s, d, step, c), r, lower, upper);
}
void PutLuma16x8BidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r, ptrdiff_t step,
                                     ptrdiff_t lower, int ca, int cb, int upper) {
  Shape16x8(named::Bidir(kMcLumaLayout, sa, sb, d, step, ca, cb), r, lower, upper);
}
void PutLumaFramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, ptrdiff_t lower, int c,
                                 int fieldFlag) {
  FrameShape(named::Put(kMcLumaLayout, s, d, step, c), r, lower, fieldFlag);
}
void PutLumaFrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                      ptrdiff_t step, ptrdiff_t lower, int ca, int cb, int fieldFlag) {
  FrameShape(named::Bidir(kMcLumaLayout, sa, sb, d, step, ca, cb), r, lower, fieldFlag);
}

}  // namespace orv
