// Full-scale luma motion compensation: the named entry points (the wrapper
// family over the luma passes, recon/mc_entry_points.h) and kernels.
#include "recon/full/luma_mc.h"

#include "recon/full/mc_wrappers.h"
#include "recon/full/named_kernel_columns.h"

namespace orv {

// Generates the luma entry points from the shared wrappers and defines pointer-level kernels for
// the same predictions. Each kernel builds a one-source or two-source column operation and hands
// it to a block shape, which decides where the rows and their residual lie. The caller supplies
// the lower half's byte offset, since no shape derives it from the row step.
ORV_MC_DEFINE_ENTRY_POINTS(Luma, Full, Own, mcw::Scale<kLumaMc>, mcw::Skipped<kLumaMc>)

// --- Kernels ---------------------------------------------------------------------------

namespace {

// The block shapes (luma_mc.h): blocks 0, 1 at the given addresses, 2, 3 at
// + lower.
template <class Op>
void FieldShape(const Op& op, const int16_t* r, ptrdiff_t lower) {
  // Bitstream order stores blocks 0 to 3 one after another, 64 values each, so the left and right
  // halves of a row are 64 apart.
  op(0, r, r + 64, 8, 8);
  op(lower, r + 128, r + 192, 8, 8);
}
template <class Op>
void Shape16x8(const Op& op, const int16_t* r, ptrdiff_t lower, int upper) {
  // The half is chosen here for picture and residual alike, so callers pass the macroblock's own
  // pointers for both halves.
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
  // The lower half starts 64 values into each column either way: 8 rows x 8, or 4 rows x 16. In
  // the second case the last row is at 64 + 48 = 112, and a bottom field's extra 8 still ends
  // inside the column's 128 values.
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
