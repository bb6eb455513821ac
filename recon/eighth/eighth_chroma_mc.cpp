// Eighth-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0: the
// wrapper family (recon/mc_wrapper_family.h) over the chroma passes of
// recon/eighth/eighth_mc_wrappers.h.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

ORV_EIGHTH_ENTRY_POINTS(Chroma444, emc::kChroma444)
ORV_EIGHTH_ENTRY_POINTS(Chroma422, emc::kChroma422)
ORV_EIGHTH_ENTRY_POINTS(Chroma420, emc::kChroma420)

}  // namespace orv
