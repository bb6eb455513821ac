// Full-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current picture and add SliceContext.residual.
//
// A handler splits the vectors in pmv (after ReconstructMotionVectors, or the
// vectors a skipped B macroblock repeats) into byte offsets and fine phases
// and calls the full-scale luma, then chroma motion compensation. The motion
// type is read from the macroblock record: P frame 2 frame, 1 field, 3
// dual-prime; P field 1 field, 2 16x8, 3 dual-prime; B frame 2 frame, 1
// field; B field 1 field, anything else 16x8. Any other value predicts
// nothing. The 4:2:0 frame handlers also serve MPEG-1.
#pragma once

#include "recon/predict_handler_list.h"

namespace orv {

struct SliceContext;

using PredictionHandlerFn = void (*)(SliceContext* context);

// The 24 handlers PredictMb*_Full (recon/predict_handler_list.h).
ORV_DECLARE_PREDICTION_HANDLERS(Full)

}  // namespace orv
