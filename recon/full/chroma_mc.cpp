// Full-scale chroma motion compensation: the named entry points.
#include "recon/full/chroma_mc.h"

#include "recon/full/mc_wrappers.h"
#include "recon/full/named_kernel_columns.h"

namespace orv {

void PredictChroma444FieldFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FieldBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldBwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FieldFromCurrentFrame_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFromCurrentFrame<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldBidir<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444Field16x8Fwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Fwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444Field16x8Bwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444Field16x8Bidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bidir<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FieldDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldDualPrime<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameFwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameBwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameBidir<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameFieldFwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldFwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameFieldBwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBwd<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameFieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBidir<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void PredictChroma444FrameDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameDualPrime<mcw::Scale<kChroma444Mc>>(c, o, d, f);
}
void CopySkippedChroma444Field_Full(SliceContext* c, int32_t d) { mcw::CopySkippedField<kChroma444Mc>(c, d); }
void CopySkippedChroma444Frame_Full(SliceContext* c, int32_t d) { mcw::CopySkippedFrame<kChroma444Mc>(c, d); }
void AddZeroMvChroma444Field_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvField<kChroma444Mc>(c, d); }
void AddZeroMvChroma444Frame_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvFrame<kChroma444Mc>(c, d); }

void PredictChroma422FieldFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FieldBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldBwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FieldFromCurrentFrame_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFromCurrentFrame<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldBidir<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422Field16x8Fwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Fwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422Field16x8Bwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422Field16x8Bidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bidir<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FieldDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldDualPrime<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameFwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameBwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameBidir<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameFieldFwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldFwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameFieldBwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBwd<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameFieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBidir<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void PredictChroma422FrameDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameDualPrime<mcw::Scale<kChroma422Mc>>(c, o, d, f);
}
void CopySkippedChroma422Field_Full(SliceContext* c, int32_t d) { mcw::CopySkippedField<kChroma422Mc>(c, d); }
void CopySkippedChroma422Frame_Full(SliceContext* c, int32_t d) { mcw::CopySkippedFrame<kChroma422Mc>(c, d); }
void AddZeroMvChroma422Field_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvField<kChroma422Mc>(c, d); }
void AddZeroMvChroma422Frame_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvFrame<kChroma422Mc>(c, d); }

void PredictChroma420FieldFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FieldBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldBwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FieldFromCurrentFrame_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FieldFromCurrentFrame<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldBidir<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420Field16x8Fwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Fwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420Field16x8Bwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420Field16x8Bidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::Field16x8Bidir<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FieldDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FieldDualPrime<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameFwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameFwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameBwd_Full(SliceContext* c, int32_t o, int32_t d, const int32_t* f) {
  mcfamily::FrameBwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameBidir<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameFieldFwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldFwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameFieldBwd_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBwd<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameFieldBidir_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameFieldBidir<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void PredictChroma420FrameDualPrime_Full(SliceContext* c, const int32_t* o, int32_t d, const int32_t* f) {
  mcfamily::FrameDualPrime<mcw::Scale<kChroma420Mc>>(c, o, d, f);
}
void AddZeroMvChroma420Field_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvField<kChroma420Mc>(c, d); }
void AddZeroMvChroma420Frame_Full(SliceContext* c, int32_t d) { mcw::AddZeroMvFrame<kChroma420Mc>(c, d); }

// --- Kernels ---------------------------------------------------------------------------

namespace {

// A frame macroblock of one format (chroma_mc.h): `columns` 16-byte columns
// of frameRows rows, Cb of column j at cb + j x columnStep, Cr at cr + j x
// columnStep.
struct FrameLayout {
  int frameRows, columns, cb, cr, columnStep;
};
constexpr FrameLayout k444Frame{16, 2, 256, 512, 128};
constexpr FrameLayout k422Frame{16, 1, 256, 384, 0};
constexpr FrameLayout k420Frame{8, 1, 256, 320, 0};

template <class Op>
void FrameShape(const Op& op, const int16_t* r, int fieldFlag, const FrameLayout& l) {
  const int rows = fieldFlag ? l.frameRows / 2 : l.frameRows;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  for (int j = 0; j < l.columns; ++j) op(16 * j, r + l.cb + j * l.columnStep, r + l.cr + j * l.columnStep, rs, rows);
}

}  // namespace

void PutChromaFieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  named::Put(kMcChromaLayout, s, d, step, c)(0, r, r + 64, 8, rows);
}
void PutChromaFieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                        ptrdiff_t step, int ca, int cb, int rows) {
  named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb)(0, r, r + 64, 8, rows);
}
void PutChroma420FieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  named::Put(kMcChromaLayout, s, d, step, c)(0, r + 256, r + 320, 8, rows);
}
void PutChroma420FieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int rows) {
  named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb)(0, r + 256, r + 320, 8, rows);
}

void PutChroma444FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FrameShape(named::Put(kMcChromaLayout, s, d, step, c), r, fieldFlag, k444Frame);
}
void PutChroma422FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FrameShape(named::Put(kMcChromaLayout, s, d, step, c), r, fieldFlag, k422Frame);
}
void PutChroma420FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FrameShape(named::Put(kMcChromaLayout, s, d, step, c), r, fieldFlag, k420Frame);
}
void PutChroma444FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameShape(named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb), r, fieldFlag, k444Frame);
}
void PutChroma422FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameShape(named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb), r, fieldFlag, k422Frame);
}
void PutChroma420FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameShape(named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb), r, fieldFlag, k420Frame);
}

}  // namespace orv
