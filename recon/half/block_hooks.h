// Half-scale block reconstruction hooks.
//
// ConfigureStream installs these at reduce coefficient 2 (with the shared
// coefficient parser). Every 8x8 block becomes a 4x4 block straight away
// (recon/half/idct_half.h):
//
//   ReconstructIntraMb_Half      an intra macroblock: every block is
//                                transformed and written, clamped, into the
//                                current picture; records lumaOffset and
//                                chromaOffset (4 x (pitch x Y + X), the field
//                                parity line not included)
//   ComputeInterResidual_Half    a non-intra macroblock: every coded block is
//                                transformed into SliceContext.reducedResidual,
//                                every uncoded one zeroed, in the layout
//                                half-scale motion compensation reads
//
// Residual layout (12 slots of 16 values, 4 rows of 4): field pictures keep
// the bitstream block order; frame pictures put the slots in column order
// (luma left 0/1, right 2/3; 4:2:0 Cb 4, Cr 5; 4:2:2 Cb 4/5, Cr 6/7; 4:4:4 Cb
// 4/5 left, 6/7 right, Cr 8..11 likewise), and a field-DCT pair fills the
// even and odd rows of its column, so the rows are always lines of the
// reduced frame in plane order.
//
// With a user callback installed the parser leaves the true coefficients in
// the worker's event record and not in MacroblockRecord.coefficients; both
// hooks then take their input from there through the prescaling transforms,
// so the picture is decoded the same with and without a callback.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructIntraMb_Half(SliceContext* context);
void ComputeInterResidual_Half(SliceContext* context);

}  // namespace orv
