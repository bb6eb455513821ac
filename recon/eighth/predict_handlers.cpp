// The 24 eighth-scale prediction handlers: the reduced-scale handler
// templates over the eighth-scale motion compensation. The 4:2:0 B field
// 16x8 handlers take a chroma source row above the picture as row 0. The
// frame-picture handlers first try the direct path (mc_frame_direct.h).
#include "recon/eighth/predict_handlers.h"

#include "recon/eighth/eighth_scale_calls.h"
#include "recon/eighth/mc_frame_direct.h"
#include "recon/predict_handlers_direct_first.h"

namespace orv {

ORV_DEFINE_PREDICTION_HANDLERS(Eighth, family::kEighthScaleCalls, edirect::EighthDirect)

}  // namespace orv
