// Quarter-scale motion compensation (reduce coefficient 4), luma and chroma.
//
// The quarter picture keeps the field structure: reduced row 2j + f holds
// field f. A macroblock is 4 x 4 luma samples (frame pictures: 4 rows
// alternating between the fields; field pictures: 4 rows of its own field,
// 2 x stride apart); its chroma is 4:4:4 four CbCr pairs by 4 rows, 4:2:2 two
// pairs by 4, 4:2:0 two pairs by 2 (field pictures: rows of its field).
//
// Arguments, as the prediction handlers make them (all byte offsets):
//   referenceOffset(s)  (pitch x (Y + coarse y) + X + k x coarse x) x 2 in
//                       frame pictures, 2 x (pitch x (Y + (mv_y >> 3)) + X +
//                       k x (mv_x >> 4)) in field pictures, k = 1 luma, 2
//                       chroma; never including a field select
//   destinationOffset   frame pictures (pitch x Y + X) x 2; field pictures
//                       pitch x (2Y + pictureStructure - 1) + 2X
//   fine                (fx, fy) per offset: fx = v_x & 15; fy = v_y & 15
//                       for frame prediction, field vector & 7 otherwise
// with (X, Y) = (lumaX, lumaY) or (chromaX, chromaY) of the SliceContext.
// Lists, in order:
//   FrameBidir / FieldBidir     forward, backward
//   FrameField Fwd / Bwd        top-field vector, bottom-field vector
//   FrameFieldBidir             fwd top, bwd top, fwd bottom, bwd bottom
//   FrameDualPrime              top same parity, top from the other field,
//                               bottom same parity, bottom from the other
//   Field16x8 Fwd / Bwd         upper, lower
//   Field16x8Bidir              fwd upper, bwd upper, fwd lower, bwd lower
//   FieldDualPrime              same parity, opposite parity
// The skipped copy and the zero-vector prediction take the destination
// offset for both pictures.
//
// Results: one prediction is clamp(prediction + residual); bidirectional and
// dual-prime predictions run in two passes through the residual
// (accumulate: 2 x residual + first; average: (that + second) >> 1), so the
// mean of the two predictions rounds down and the residual is used up. The
// residual is SliceContext.residual, the quarter-scale MacroblockResidual
// (luma at values 0..15, chroma from value 16).
//
// References: forward and backward as named; FieldFromCurrentFrame and, in
// the second field of a P picture, the 16x8 forward halves whose select names
// the other parity and the opposite-parity pass of FieldDualPrime read the
// picture being decoded (its other field, which is finished). Vectors are
// not bounded by the stream: a footprint that leaves a reference plane is
// read from an edge-extended copy. A destination outside the current picture
// is not written.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares, for Luma, Chroma444, Chroma422 and Chroma420, every
// Predict<Component><Role>_Quarter, CopySkipped<Component>Field/Frame_Quarter
// and AddZeroMv<Component>Field/Frame_Quarter (recon/mc_entry_points.h).
// MPEG-1 uses the 4:2:0 and luma frame-picture members.
ORV_MC_DECLARE_ENTRY_POINTS(Luma, Quarter, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma444, Quarter, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma422, Quarter, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma420, Quarter, Own)

}  // namespace orv
