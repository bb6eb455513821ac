// The 24 full-scale prediction handlers: the handler templates of every
// scale (recon/predict_family.h) at 8 samples per position unit, over this
// scale's motion compensation. The frame-picture handlers first try the
// direct path (mc_frame_direct.h), which takes nearly every macroblock of a
// conforming stream.
#include "recon/full/predict_handlers.h"

#include "recon/full/full_scale_calls.h"
#include "recon/full/mc_frame_direct.h"
#include "recon/predict_handlers_direct_first.h"

namespace orv {

ORV_DEFINE_PREDICTION_HANDLERS(Full, family::kFullScaleCalls, mcdirect::FullDirect)

}  // namespace orv
