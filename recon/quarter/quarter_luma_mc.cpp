// Quarter-scale luma prediction entry points: the wrapper family
// (recon/mc_wrapper_family.h) over the luma passes of
// recon/quarter/quarter_mc_wrappers.h.
#include "recon/quarter/quarter_mc.h"
#include "recon/quarter/quarter_mc_wrappers.h"

namespace orv {

ORV_MC_DEFINE_ENTRY_POINTS(Luma, Quarter, Own, qmc::Scale<qmc::kLuma>, qmc::Skipped<qmc::kLuma>)

}  // namespace orv
