// Eighth-scale luma prediction entry points: the wrapper family
// (recon/mc_wrapper_family.h) over the luma passes of
// recon/eighth/eighth_mc_wrappers.h.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

ORV_MC_DEFINE_ENTRY_POINTS(Luma, Eighth, Own, emc::Scale<emc::kLuma>, emc::Skipped<emc::kLuma>)

}  // namespace orv
