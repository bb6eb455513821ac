// Eighth-scale motion compensation (reduce coefficient 8), luma and chroma.
//
// The eighth picture is progressive: one sample per 8x8 block of the coded
// picture. A frame-picture macroblock is 2 x 2 luma samples, a field-picture
// macroblock 2 x 4 (its 16 field lines are 32 frame lines), and both fields
// of a frame write the same rows. Chroma per macroblock: 4:4:4 two CbCr pairs,
// 4:2:2 one pair, by 2 rows (frame) or 4 (field); 4:2:0 one pair by 1 or 2.
//
// Arguments, as the prediction handlers make them:
//   referenceOffset(s)  stride x (Y + vertical integer part) + X + k x
//                       horizontal integer part (k = 1 luma, 2 chroma), with
//                       (X, Y) = (lumaX, lumaY) or (chromaX, chromaY); the
//                       integer parts are x >> 4 and y >> 4 (frame vectors)
//                       or y >> 3 (field vectors)
//   destinationOffset   stride x Y + X (no row for the field parity)
//   fractions           (fx, fine) per offset: fx = x & 15; frame vectors
//                       fine = y & 15, field vectors y & 7 (the function
//                       samples them at the phase (select + 2 x fine) & 15)
// Lists, in order:
//   FieldBidir / FrameBidir     forward, backward
//   Field16x8 Fwd / Bwd         upper, lower
//   Field16x8Bidir              fwd upper, bwd upper, fwd lower, bwd lower
//   FieldDualPrime              same parity, opposite parity
//   FrameField Fwd / Bwd        top-field vector, bottom-field vector
//   FrameFieldBidir             fwd top, bwd top, fwd bottom, bwd bottom
//   FrameDualPrime              base vector, dualPrimeVector0, base vector,
//                               dualPrimeVector1
// The skipped copy and the zero-vector prediction take the destination
// offset for both pictures.
//
// Results: every sample is its one, two or four bilinear terms rounded once,
// plus the residual (SliceContext.residual, the eighth-scale
// MacroblockResidual), clamped. In the second field of a frame the luma is
// averaged with what the first field left, ((P + old + 1) >> 1) + R, and the
// skipped copy stores (reference + old + 1) >> 1; chroma is replaced.
//
// References: as named. The first field of the picture being decoded, which
// the second field of a frame may predict from, is read from the copy the
// stream took of it before the second field's workers started rewriting the
// same rows: FieldFromCurrentFrame reads it; Field16x8Fwd reads it, in the
// second field of a P picture, for a vector whose select names the other
// parity; FieldDualPrime's opposite-parity term reads it in a second field.
// Vectors are not bounded by the stream: a footprint that leaves a reference
// plane is read from an edge-extended copy. A destination outside the
// current picture is not written.
#pragma once

#include <cstdint>

#include "engine/slice_context.h"
#include "recon/mc_entry_points.h"

namespace orv {

// Declares, for Luma, Chroma444, Chroma422 and Chroma420, every
// Predict<Component><Role>_Eighth, CopySkipped<Component>Field/Frame_Eighth
// and AddZeroMv<Component>Field/Frame_Eighth (recon/mc_entry_points.h).
// MPEG-1 uses the 4:2:0 and luma frame-picture members.
ORV_MC_DECLARE_ENTRY_POINTS(Luma, Eighth, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma444, Eighth, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma422, Eighth, Own)
ORV_MC_DECLARE_ENTRY_POINTS(Chroma420, Eighth, Own)

}  // namespace orv
