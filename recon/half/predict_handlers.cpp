// The 24 half-scale prediction handlers: the reduced-scale handler templates
// over the half-scale motion compensation, four samples per position unit.
// As at full scale, the P field handlers choose the functions that read the
// picture being decoded for the second field's vectors of the other parity.
#include "recon/half/predict_handlers.h"

#include "recon/half/half_scale_calls.h"
#include "recon/half/mc_frame_direct.h"
#include "recon/predict_handlers_direct_first.h"

namespace orv {

ORV_DEFINE_PREDICTION_HANDLERS(Half, family::kHalfScaleCalls, halfdirect::HalfDirect)

}  // namespace orv
