// Quarter-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0: the
// wrapper family (recon/mc_wrapper_family.h) over the chroma passes of
// recon/quarter/quarter_mc_wrappers.h.
#include "recon/quarter/quarter_mc.h"
#include "recon/quarter/quarter_mc_wrappers.h"

namespace orv {

ORV_MC_DEFINE_ENTRY_POINTS(Chroma444, Quarter, Own, qmc::Scale<qmc::kChroma444>, qmc::Skipped<qmc::kChroma444>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma422, Quarter, Own, qmc::Scale<qmc::kChroma422>, qmc::Skipped<qmc::kChroma422>)
ORV_MC_DEFINE_ENTRY_POINTS(Chroma420, Quarter, Own, qmc::Scale<qmc::kChroma420>, qmc::Skipped<qmc::kChroma420>)

}  // namespace orv
