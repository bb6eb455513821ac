// Half-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current half-size picture and add SliceContext.residual.
//
// A handler takes the vectors of pmv (after ReconstructMotionVectors, or the
// vectors a skipped B macroblock repeats), derives the chroma and dual-prime
// vectors, brings MPEG-1 full-pel vectors to half samples (chroma from the
// doubled vector, so an odd vector keeps its chroma half sample), splits
// every component into a coarse part (v >> 4; vertical field vectors v >> 3)
// and a fine part (v & 15; v & 7), and calls the half-scale luma, then chroma
// motion compensation (recon/half/luma_mc.h, chroma_mc.h) with
//   luma source    4 x (lumaPitch x (lumaY + coarse y) + lumaX + coarse x)
//   chroma source  4 x (chromaPitch x (chromaY + coarse y) + chromaX + 2 coarse x)
//   destination    4 x (pitch x Y + X); field pictures (4 Y + parity) x pitch + 4 X.
// A damaged stream's vector is first bounded: the block stays inside the
// plane's lines horizontally and within 64 lines of the plane vertically
// (recon/predict_family.h); conforming vectors are never changed.
//
// Motion types: P frame 2 frame, 1 field, 3 dual-prime; P field 1 field,
// 2 16x8, 3 dual-prime; B frame 2 frame, 1 field; B field 1 field, any other
// value 16x8. Any other value predicts nothing. The 4:2:0 frame handlers
// also serve MPEG-1, and first try the direct path (mc_frame_direct.h), which
// takes nearly every frame or field prediction of a conforming stream and
// gives the same bytes.
#pragma once

#include "recon/predict_handler_list.h"

namespace orv {

struct SliceContext;

// The 24 handlers PredictMb*_Half (recon/predict_handler_list.h).
ORV_DECLARE_PREDICTION_HANDLERS(Half)

}  // namespace orv
