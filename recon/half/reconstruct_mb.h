// The fourteen half-scale macroblock reconstructors of P and B pictures
// (reduce coefficient 2), the second row of MbReconstructors.
//
// The same design as the full scale's reconstructors (its reconstruct_mb.h),
// through the reduced-scale driver (recon/reconstruct_family.h): the
// position in the context (lumaX, lumaY, chromaX, chromaY, units of 8 x 8
// full-size blocks, 4 bytes and 4 half-size rows each), the skipped run in
// front of the coded macroblock, then the coded macroblock through
// ReconstructIntraMb_Half or its vectors and a half-scale prediction handler.
// Every macroblock, skipped or coded, goes reconstruction, event
// (EventMacroblockDone; skipped B macroblocks EventSkippedMacroblockB), then
// the MbOutputWriters slot 48 x conversionMode + 12 + 2 x layout + (B).
//
// The residual is SliceContext.reducedResidual; a skipped B macroblock
// predicts onto skipResidual, cleared before each one because bidirectional
// prediction accumulates into its residual.
#pragma once

namespace orv {

struct SliceContext;

void ReconstructMbMpeg1P_Half(SliceContext* context, int mbIndex);
void ReconstructMbMpeg1B_Half(SliceContext* context, int mbIndex);
void ReconstructMbP420Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbP420Field_Half(SliceContext* context, int mbIndex);
void ReconstructMbB420Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbB420Field_Half(SliceContext* context, int mbIndex);
void ReconstructMbP422Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbP422Field_Half(SliceContext* context, int mbIndex);
void ReconstructMbB422Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbB422Field_Half(SliceContext* context, int mbIndex);
void ReconstructMbP444Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbP444Field_Half(SliceContext* context, int mbIndex);
void ReconstructMbB444Frame_Half(SliceContext* context, int mbIndex);
void ReconstructMbB444Field_Half(SliceContext* context, int mbIndex);

// The skipped run in front of the coded macroblock of a 4:2:0 frame B
// picture (MPEG-1 B pictures share it), the position standing on the first
// skipped macroblock.
void ReconstructSkippedMbsB420Frame_Half(SliceContext* context);

}  // namespace orv
