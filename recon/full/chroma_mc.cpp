// Full-scale chroma motion compensation: the named entry points (the wrapper
// family over the chroma formats' passes, recon/mc_entry_points.h) and
// kernels.
#include "recon/full/chroma_mc.h"

#include "recon/full/mc_wrappers.h"
#include "recon/full/named_kernel_columns.h"

namespace orv {

// The 4:2:0 skipped copies are the shared block copies.
ORV_MC_DEFINE_ENTRY_POINTS(Chroma444, Full, Own, mcw::Scale<kChroma444Mc>, mcw::Skipped<kChroma444Mc>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma422, Full, Own, mcw::Scale<kChroma422Mc>, mcw::Skipped<kChroma422Mc>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma420, Full, Shared, mcw::Scale<kChroma420Mc>, mcw::Skipped<kChroma420Mc>)

// --- Kernels ---------------------------------------------------------------------------

namespace {

// A frame macroblock of one format (chroma_mc.h): `columns` 16-byte columns
// of frameRows rows, Cb of column j at cb + j x columnStep, Cr at cr + j x
// columnStep.
struct FrameLayout {
  // cb and cr count residual values from the start of the macroblock residual, whereas a column is
  // 16 bytes of picture, that is eight CbCr pairs.
  int frameRows, columns, cb, cr, columnStep;
};
// Each column holds 16 x 8 = 128 values per component, so Cb starts at 256 and 384, Cr at 512 and
// 640.
constexpr FrameLayout k444Frame{16, 2, 256, 512, 128};
// Sixteen rows of eight Cb values fill 256 to 383, which puts Cr at 384; with a single column j
// stays 0, so a step of 0 is enough.
constexpr FrameLayout k422Frame{16, 1, 256, 384, 0};
constexpr FrameLayout k420Frame{8, 1, 256, 320, 0};

// The operation is a parameter so that one-source and two-source predictions walk the residual in
// exactly the same way.
template <class Op>
void FrameShape(const Op& op, const int16_t* r, int fieldFlag, const FrameLayout& l) {
  const int rows = fieldFlag ? l.frameRows / 2 : l.frameRows;
  // Rows of the two fields alternate in the residual, so one field takes every second row. For
  // 4:2:0 that is four rows at 0, 16, 32 and 48; a residual pointer moved on by 8 gives the bottom
  // field's 8, 24, 40 and 56.
  const ptrdiff_t rs = fieldFlag ? 16 : 8;
  for (int j = 0; j < l.columns; ++j) op(16 * j, r + l.cb + j * l.columnStep, r + l.cr + j * l.columnStep, rs, rows);
}

}  // namespace

void PutChromaFieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  // The Cr block lies 64 values after its Cb block, so the caller moves source, destination and
  // residual together to reach the next area.
  named::Put(kMcChromaLayout, s, d, step, c)(0, r, r + 64, 8, rows);
}
void PutChromaFieldBidirPrediction_Full(const uint8_t* sa, const uint8_t* sb, uint8_t* d, const int16_t* r,
                                        ptrdiff_t step, int ca, int cb, int rows) {
  // Each source has its own half-sample case, but both are read with the one row step.
  named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb)(0, r, r + 64, 8, rows);
}
void PutChroma420FieldPrediction_Full(const uint8_t* s, uint8_t* d, const int16_t* r, ptrdiff_t step, int c, int rows) {
  // The offsets are added here, so r is the macroblock residual and not the Cb block. For a lower
  // 16x8 half, r + 32 lands on 288 and 352, row 4 of each block.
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
  // Both sources advance by the same 16 bytes per column and share one residual, which is added to
  // the combined prediction.
  FrameShape(named::Bidir(kMcChromaLayout, sa, sb, d, step, ca, cb), r, fieldFlag, k420Frame);
}

}  // namespace orv
