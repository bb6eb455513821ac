// Eighth-scale luma prediction entry points: the wrapper family
// (recon/mc_wrapper_family.h) over the luma passes of
// recon/eighth/eighth_mc_wrappers.h.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

namespace emc {
// Residual maps: base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
// Luma: frame pictures value 2r + c (blocks 0 1 / 2 3); field pictures the
// upper halves of blocks 0, 1 (row 0), their lower halves at 32 + (row 1),
// then blocks 2, 3 likewise (rows 2, 3).
inline constexpr Component kLuma = {false, 2, 2, 4, {0, 0, 1, 0, 2}, {0, 0, 1, 2, 32}};
}  // namespace emc

ORV_EIGHTH_ENTRY_POINTS(Luma, emc::kLuma)

}  // namespace orv
