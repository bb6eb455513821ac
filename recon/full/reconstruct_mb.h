// The fourteen full-scale macroblock reconstructors of P and B pictures.
//
// The decode loop installs one of them per P or B picture as
// VideoStream.reconstructMacroblock (through MbReconstructors,
// recon/mb_reconstructors.h); the slice layer calls it once per coded
// macroblock, after the block layer and, for a non-intra macroblock, the
// inter-residual hook. mbIndex is the macroblock's index within its slice
// (0 for the first). A member
//   1. keeps the macroblock position in the context (lumaX, lumaY, chromaX,
//      chromaY), from the address for the slice's first macroblock and by
//      steps after that;
//   2. rebuilds the run of skipped macroblocks in front of the coded one
//      (P: copies from the forward reference, predictors reset; B: the last
//      coded macroblock's directions and vectors with a zero residual);
//   3. rebuilds the coded macroblock through the intra hook, or by
//      reconstructing its vectors and calling a prediction handler;
//   4. raises EventMacroblockDone (skipped B macroblocks: EventSkippedMacroblockB)
//      and calls its MbOutputWriters slot while output planes are lent, in
//      the member's own order.
// A macroblock at or below the bottom of the picture (lumaY >= mbGridHeight)
// ends the call without prediction, event or writer call.
#pragma once

#include <cstdint>

namespace orv {

struct SliceContext;

void ReconstructMbMpeg1P_Full(SliceContext* context, int mbIndex);
void ReconstructMbMpeg1B_Full(SliceContext* context, int mbIndex);
void ReconstructMbP420Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbP420Field_Full(SliceContext* context, int mbIndex);
void ReconstructMbB420Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbB420Field_Full(SliceContext* context, int mbIndex);
void ReconstructMbP422Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbP422Field_Full(SliceContext* context, int mbIndex);
void ReconstructMbB422Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbB422Field_Full(SliceContext* context, int mbIndex);
void ReconstructMbP444Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbP444Field_Full(SliceContext* context, int mbIndex);
void ReconstructMbB444Frame_Full(SliceContext* context, int mbIndex);
void ReconstructMbB444Field_Full(SliceContext* context, int mbIndex);

// The skipped run in front of the coded macroblock of a 4:2:0 frame B
// picture (MPEG-1 B pictures share it), the position standing on the first
// skipped macroblock.
void ReconstructSkippedMbsB420Frame_Full(SliceContext* context);

}  // namespace orv
