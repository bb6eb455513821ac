// Quarter-scale prediction handlers: predict one non-intra macroblock of a P or
// B picture into the current picture and add SliceContext.residual
// (recon/predict_family.h gives the vector split and the offsets).
// The 4:2:0 frame handlers also serve MPEG-1.
#pragma once

#include "recon/predict_handler_list.h"

namespace orv {

struct SliceContext;

// The 24 handlers PredictMb*_Quarter (recon/predict_handler_list.h).
ORV_DECLARE_PREDICTION_HANDLERS(Quarter)

}  // namespace orv
