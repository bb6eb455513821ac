// Eighth-scale chroma prediction entry points, 4:4:4, 4:2:2 and 4:2:0: the
// wrapper family (recon/mc_wrapper_family.h) over the chroma passes of
// recon/eighth/eighth_mc_wrappers.h.
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/eighth_mc_wrappers.h"

namespace orv {

namespace emc {
// Residual maps: base + q x comp + j x col + (r >> 1) x rowPair + (r & 1) x rowOdd
// Chroma from value 4, Cr one value after Cb. 4:4:4 frame: Cb 4 8 over 6 10;
// field: the same blocks, their lower halves 32 further (rows 1 and 3).
// 4:2:2: Cb 4 over 6. 4:2:0: Cb 4 (field pictures: lower half at 36).
inline constexpr Component kChroma444 = {true, 2, 2, 4, {4, 1, 4, 0, 2}, {4, 1, 4, 2, 32}};
inline constexpr Component kChroma422 = {true, 1, 2, 4, {4, 1, 0, 0, 2}, {4, 1, 0, 2, 32}};
inline constexpr Component kChroma420 = {true, 1, 1, 2, {4, 1, 0, 0, 0}, {4, 1, 0, 0, 32}};
}  // namespace emc

ORV_EIGHTH_ENTRY_POINTS(Chroma444, emc::kChroma444)
ORV_EIGHTH_ENTRY_POINTS(Chroma422, emc::kChroma422)
ORV_EIGHTH_ENTRY_POINTS(Chroma420, emc::kChroma420)

}  // namespace orv
