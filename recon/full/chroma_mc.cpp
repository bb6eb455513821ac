// Full-scale chroma motion compensation: the named entry points.
#include "recon/full/chroma_mc.h"

#include "recon/full/mc_wrappers.h"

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

void PutChromaFieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  ActiveMcKernels().put[kMcChromaLayout][c](s, step, d, step, r, r + 64, 8, rows);
}
void PutChromaFieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                        ptrdiff_t step, int ca, int cb, int rows) {
  PutBidirColumn(ActiveMcKernels(), kMcChromaLayout, sa, step, ca, sb, step, cb, d, step, r, r + 64, 8, rows);
}
void PutChroma420FieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  ActiveMcKernels().put[kMcChromaLayout][c](s, step, d, step, r + 256, r + 320, 8, rows);
}
void PutChroma420FieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int rows) {
  PutBidirColumn(ActiveMcKernels(), kMcChromaLayout, sa, step, ca, sb, step, cb, d, step, r + 256, r + 320, 8, rows);
}

namespace {

// A frame kernel over `columns` 16-byte columns: Cb of column j at
// cb + j * columnStep, Cr at cr + j * columnStep.
void FramePut(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int fieldFlag, int frameRows,
              int columns, int cb, int cr, int columnStep) {
  const McKernelTable& k = ActiveMcKernels();
  const int rows = fieldFlag ? frameRows / 2 : frameRows;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  for (int j = 0; j < columns; ++j) {
    k.put[kMcChromaLayout][c](s + 16 * j, step, d + 16 * j, step, r + cb + j * columnStep, r + cr + j * columnStep, rs,
                              rows);
  }
}
void FrameBidir(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r, ptrdiff_t step, int ca, int cb,
                int fieldFlag, int frameRows, int columns, int cbAt, int crAt, int columnStep) {
  const McKernelTable& k = ActiveMcKernels();
  const int rows = fieldFlag ? frameRows / 2 : frameRows;
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  for (int j = 0; j < columns; ++j) {
    PutBidirColumn(k, kMcChromaLayout, sa + 16 * j, step, ca, sb + 16 * j, step, cb, d + 16 * j, step,
                   r + cbAt + j * columnStep, r + crAt + j * columnStep, rs, rows);
  }
}

}  // namespace

void PutChroma444FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FramePut(s, d, r, step, c, fieldFlag, 16, 2, 256, 512, 128);
}
void PutChroma422FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FramePut(s, d, r, step, c, fieldFlag, 16, 1, 256, 384, 0);
}
void PutChroma420FramePrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c,
                                      int fieldFlag) {
  FramePut(s, d, r, step, c, fieldFlag, 8, 1, 256, 320, 0);
}
void PutChroma444FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameBidir(sa, sb, d, r, step, ca, cb, fieldFlag, 16, 2, 256, 512, 128);
}
void PutChroma422FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameBidir(sa, sb, d, r, step, ca, cb, fieldFlag, 16, 1, 256, 384, 0);
}
void PutChroma420FrameBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                           ptrdiff_t step, int ca, int cb, int fieldFlag) {
  FrameBidir(sa, sb, d, r, step, ca, cb, fieldFlag, 8, 1, 256, 320, 0);
}

}  // namespace orv
