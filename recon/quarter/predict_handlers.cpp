// The 24 quarter-scale prediction handlers: the reduced-scale handler
// templates over the quarter-scale motion compensation. As at full scale,
// the P field handlers choose the functions that read the picture being
// decoded for the second field's vectors of the other parity, and the
// frame-picture handlers first try the direct path (mc_frame_direct.h).
#include "recon/quarter/predict_handlers.h"

#include "recon/predict_handlers_direct_first.h"
#include "recon/quarter/mc_frame_direct.h"
#include "recon/quarter/quarter_scale_calls.h"

namespace orv {

ORV_DEFINE_PREDICTION_HANDLERS(Quarter, family::kQuarterScaleCalls, qdirect::QuarterDirect)

}  // namespace orv
