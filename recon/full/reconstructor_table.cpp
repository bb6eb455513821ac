// MbReconstructors: the reconstructor families of every scale in one table
// (declared in recon/mb_reconstructors.h; defined here, with the full-scale
// family, until the other scales add their rows).
#include "recon/mb_reconstructors.h"

#include "recon/full/reconstruct_mb.h"

namespace orv {

const ReconstructMacroblockFn MbReconstructors[kMbReconstructorCount] = {
    // Reduce coefficient 1.
    ReconstructMbMpeg1P_Full,
    ReconstructMbMpeg1B_Full,
    ReconstructMbP420Frame_Full,
    ReconstructMbP420Field_Full,
    ReconstructMbB420Frame_Full,
    ReconstructMbB420Field_Full,
    ReconstructMbP422Frame_Full,
    ReconstructMbP422Field_Full,
    ReconstructMbB422Frame_Full,
    ReconstructMbB422Field_Full,
    ReconstructMbP444Frame_Full,
    ReconstructMbP444Field_Full,
    ReconstructMbB444Frame_Full,
    ReconstructMbB444Field_Full,
    // Reduce coefficients 2, 4 and 8: not built yet (NULL).
};

}  // namespace orv
