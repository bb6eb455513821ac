// Block layer of the eighth scale (reduce coefficient 8): parsing.
//
// At this scale every 8x8 block becomes one sample (or two stacked samples
// where its lines are of one field), made from at most two coefficients: the
// DC (D) and the first vertical AC coefficient (A, transposed index 1). The
// parser reads every code of the block layer through the full-scale
// parsers' code-reading loop (block/coefficients_parse.h), keeps D and A per
// block and drops the rest: no scan, weight or product per coefficient.
//
// Kept values, left at the start of MacroblockRecord.coefficients (signed
// 16-bit, bitstream order):
//   one per block, value k                 frame pictures with frame DCT
//   two per block, values 2k (D), 2k + 1 (A)  field pictures and field DCT
// (the parser clears the values of all twelve possible blocks first).
// While parsing a non-intra value is kept as 2 x level + sign(level), the
// form the non-intra code entries give. An uncoded block keeps zeros. At
// the end the values are dequantised
// (saturated to -2048..2047, shifts rounding toward minus infinity):
//   intra      D = DC predictor << (3 - intra_dc_precision)
//              A = (level x qs x W[1]) >> 4
//   non-intra  ((2 level + sign(level)) x qs x W[i]) >> 5
// with W the raw weights of the block's matrix (luma or chroma) at
// transposed index 0 (D) or 1 (A).
//
// An invalid coefficient code ends the parse: the bad-code event is raised
// when a user callback is installed, the values kept so far are dequantised
// as usual and the blocks not reached keep zeros, and -1 is returned.
#pragma once

namespace orv {

struct SliceContext;

// 0, or -1 after an invalid code.
int ParseBlocks_Eighth(SliceContext* context);

// The two dequantisation steps the parser ends with (one or two kept values
// per block). Exposed for the tests.
void DequantizeKeptDc_Eighth(SliceContext* context);
void DequantizeKeptDcAc_Eighth(SliceContext* context);

}  // namespace orv
