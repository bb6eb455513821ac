// MbReconstructors: the reconstructor families of every scale in one table
// (declared in recon/mb_reconstructors.h). It names every scale, so it lives
// at recon/ level rather than in one scale's folder.
#include "recon/mb_reconstructors.h"

#include "recon/eighth/reconstruct_mb.h"
#include "recon/full/reconstruct_mb.h"
#include "recon/half/reconstruct_mb.h"
#include "recon/quarter/reconstruct_mb.h"

namespace orv {

// Lays out function pointers by position alone: four runs of 14 entries, one per reduce
// coefficient, all in the same inner order. A run starts with the MPEG-1 P and B entries, then
// gives four each to 4:2:0, 4:2:2 and 4:4:4, in the order P frame, P field, B frame, B field.
// ReconstructMbP422Field_Half is thus entry 14 + 2 + 4 + 1 = 21, and the last entry is 55. Since
// all entries share one pointer type, two swapped lines still compile and silently select the
// wrong reconstructor. An initializer shorter than kMbReconstructorCount also compiles, leaving
// null pointers at the end, while a longer one is rejected.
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
    // Reduce coefficient 2.
    ReconstructMbMpeg1P_Half,
    ReconstructMbMpeg1B_Half,
    ReconstructMbP420Frame_Half,
    ReconstructMbP420Field_Half,
    ReconstructMbB420Frame_Half,
    ReconstructMbB420Field_Half,
    ReconstructMbP422Frame_Half,
    ReconstructMbP422Field_Half,
    ReconstructMbB422Frame_Half,
    ReconstructMbB422Field_Half,
    ReconstructMbP444Frame_Half,
    ReconstructMbP444Field_Half,
    ReconstructMbB444Frame_Half,
    ReconstructMbB444Field_Half,
    // Reduce coefficient 4.
    ReconstructMbMpeg1P_Quarter,
    ReconstructMbMpeg1B_Quarter,
    ReconstructMbP420Frame_Quarter,
    ReconstructMbP420Field_Quarter,
    ReconstructMbB420Frame_Quarter,
    ReconstructMbB420Field_Quarter,
    ReconstructMbP422Frame_Quarter,
    ReconstructMbP422Field_Quarter,
    ReconstructMbB422Frame_Quarter,
    ReconstructMbB422Field_Quarter,
    ReconstructMbP444Frame_Quarter,
    ReconstructMbP444Field_Quarter,
    ReconstructMbB444Frame_Quarter,
    ReconstructMbB444Field_Quarter,
    // Reduce coefficient 8.
    ReconstructMbMpeg1P_Eighth,
    ReconstructMbMpeg1B_Eighth,
    ReconstructMbP420Frame_Eighth,
    ReconstructMbP420Field_Eighth,
    ReconstructMbB420Frame_Eighth,
    ReconstructMbB420Field_Eighth,
    ReconstructMbP422Frame_Eighth,
    ReconstructMbP422Field_Eighth,
    ReconstructMbB422Frame_Eighth,
    ReconstructMbB422Field_Eighth,
    ReconstructMbP444Frame_Eighth,
    ReconstructMbP444Field_Eighth,
    ReconstructMbB444Frame_Eighth,
    ReconstructMbB444Field_Eighth,
};

}  // namespace orv
