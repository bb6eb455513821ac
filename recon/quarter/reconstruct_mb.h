// The fourteen quarter-scale macroblock reconstructors of P and B pictures
// (MbReconstructors, scale index 2).
//
// Installed per P or B picture as VideoStream.reconstructMacroblock and
// called by the slice layer once per coded macroblock, after the block layer
// and, for a non-intra macroblock, the inter-residual hook; mbIndex is the
// macroblock's index within its slice (0 for the first). A member keeps the
// position, rebuilds the skipped run in front of the coded macroblock, then
// the coded macroblock (intra through ReconstructIntraMb_Quarter, called
// directly), and for every macroblock raises its event (EventMacroblockDone;
// skipped B macroblocks EventSkippedMacroblockB) and then calls its
// MbOutputWriters slot (24 + 2 x layout + B) while output planes are lent.
// A macroblock at or below the bottom of the picture ends the call quietly.
//
// The residual of a coded macroblock is SliceContext.reducedResidual; every
// skipped macroblock of a B picture gets SliceContext.skipResidual, cleared
// first, because the bidirectional prediction of this scale accumulates into
// its residual. Field pictures keep their field structure: a macroblock's
// rows are those of its own field.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructMbMpeg1P_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbMpeg1B_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP420Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP420Field_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB420Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB420Field_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP422Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP422Field_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB422Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB422Field_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP444Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbP444Field_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB444Frame_Quarter(SliceContext* context, int mbIndex);
void ReconstructMbB444Field_Quarter(SliceContext* context, int mbIndex);

// The skipped run in front of the coded macroblock of a 4:2:0 frame B
// picture (MPEG-1 B pictures share it), the position standing on the first
// skipped macroblock.
void ReconstructSkippedMbsB420Frame_Quarter(SliceContext* context);

}  // namespace orv
