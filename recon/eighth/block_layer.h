// Eighth-scale block layer: samples and residual from the kept values.
//
// The parser (block/eighth_parse_blocks.h) leaves per block the dequantised
// DC D (eight times the block's mean) and, where the block's lines are of one
// field, the first vertical AC coefficient A. From them:
//   E(x) = clamp((x + 5) >> 3) to 0..255   an intra sample
//   R(x) = (x + 5) >> 3                    a residual value (not clamped)
// A block of one field gives two stacked values,
//   up = (8192 D + 7422 A + 4096) >> 13,  lo = (8192 D - 7422 A + 4096) >> 13;
// a field-DCT column pair (a top-field block a over a bottom-field block b)
// of a frame picture gives
//   U = ((Da + Db + 1) x 4096 + 3711 (Aa + Ab)) >> 13 upper, Da + Db - U lower.
//
// The eighth picture is progressive: a frame-picture macroblock is 2 x 2
// luma samples (rows lumaY, lumaY + 1), a field-picture macroblock 2 x 4
// (rows lumaY .. lumaY + 3, lumaY stepping by 4), and both fields of a frame
// cover the same rows. Intra macroblocks of a second field write nothing
// (their first field's samples stand).
//
// Eighth-scale MacroblockResidual, left in place in the coefficient area:
//   frame pictures  value k for block k at its frame position (luma 0 1 / 2 3;
//                   4:2:0 Cb 4, Cr 5; 4:2:2 Cb 4 Cr 5 over Cb 6 Cr 7; 4:4:4
//                   Cb 4 Cr 5 Cb 8 Cr 9 over Cb 6 Cr 7 Cb 10 Cr 11), field
//                   DCT rebuilt into these positions
//   field pictures  value k the upper and value 32 + k the lower half of
//                   block k, bitstream order; also in the second field
// Samples are written only inside the macroblock's own area; a macroblock
// whose position lies outside the picture writes nothing.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructIntraMb_Eighth(SliceContext* context);
void ReconstructIntraMbFramePic_Eighth(SliceContext* context);
void ReconstructIntraMbFieldPic_Eighth(SliceContext* context);

void ComputeInterResidual_Eighth(SliceContext* context);
void ComputeInterResidualFramePic_Eighth(SliceContext* context);
void ComputeInterResidualFieldPic_Eighth(SliceContext* context);

}  // namespace orv
