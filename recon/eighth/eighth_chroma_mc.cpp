// Eighth-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0: the
// wrapper family (recon/mc_wrapper_family.h) over the chroma passes of
// recon/eighth/eighth_mc_wrappers.h.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

ORV_MC_DEFINE_ENTRY_POINTS(Chroma444, Eighth, Own, emc::Scale<emc::kChroma444>, emc::Skipped<emc::kChroma444>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma422, Eighth, Own, emc::Scale<emc::kChroma422>, emc::Skipped<emc::kChroma422>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma420, Eighth, Own, emc::Scale<emc::kChroma420>, emc::Skipped<emc::kChroma420>)

}  // namespace orv
