// The fourteen eighth-scale macroblock reconstructors of P and B pictures
// (MbReconstructors, scale index 3).
//
// Installed per P or B picture as VideoStream.reconstructMacroblock and
// called by the slice layer once per coded macroblock, after the block layer
// and, for a non-intra macroblock, the inter-residual hook; mbIndex is the
// macroblock's index within its slice (0 for the first). A member keeps the
// position, rebuilds the skipped run in front of the coded macroblock, then
// the coded macroblock (intra through ReconstructIntraMb_Eighth, called
// directly), and for every macroblock raises its event (EventMacroblockDone;
// skipped B macroblocks EventSkippedMacroblockB) and then calls its
// MbOutputWriters slot (36 + 2 x layout + B) while output planes are lent.
// A macroblock at or below the bottom of the picture ends the call quietly.
//
// The residual of a coded macroblock is left by the block layer in
// MacroblockRecord.coefficients; skipped macroblocks of B pictures read the
// shared ZeroResidualBlock. The picture is progressive: both fields of a
// field pair are rebuilt onto the same rows.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructMbMpeg1P_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbMpeg1B_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP420Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP420Field_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB420Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB420Field_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP422Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP422Field_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB422Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB422Field_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP444Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbP444Field_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB444Frame_Eighth(SliceContext* context, int mbIndex);
void ReconstructMbB444Field_Eighth(SliceContext* context, int mbIndex);

// The skipped run in front of the coded macroblock of a 4:2:0 frame B
// picture (MPEG-1 B pictures share it), the position standing on the first
// skipped macroblock.
void ReconstructSkippedMbsB420Frame_Eighth(SliceContext* context);

}  // namespace orv
