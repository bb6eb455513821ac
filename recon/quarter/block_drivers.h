// Quarter-scale block drivers: the intra and inter-residual hooks at reduce
// coefficient 4.
//
// ReconstructIntraMb_Quarter writes every block of an intra macroblock as
// 2x2 clamped samples into the current picture (also called by the
// quarter-scale reconstructors for intra macroblocks of P and B pictures).
// ComputeInterResidual_Quarter leaves the residual of a non-intra
// macroblock in SliceContext.reducedResidual: 12 slots of 2x2 values, a
// block at 4 x slot + 2 x odd by its block-order entry, so that in frame
// pictures two slots form one column of the macroblock in reduced-row order
// whatever the DCT type (the top-field block of a field-DCT column fills
// rows 0 and 2, the bottom-field block rows 1 and 3). Uncoded blocks get
// zeros.
//
// The quarter picture keeps the field structure: a frame-DCT block yields
// one reduced line of each field, a block whose lines are of one field (field
// DCT, field pictures) two lines of that field.
//
// With a user callback installed the parse hook is the reporting parser,
// which leaves true coefficients in the worker's event record and nothing in
// MacroblockRecord.coefficients; both drivers then transform the reported
// coefficients (prescaling them first), so the picture is the same with and
// without a callback. A macroblock whose position lies outside the picture
// (only a damaged stream puts it there) writes nothing.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructIntraMb_Quarter(SliceContext* context);
void ComputeInterResidual_Quarter(SliceContext* context);

}  // namespace orv
