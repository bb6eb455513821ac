// The eighth-scale reconstructors: the reduced-scale driver
// (recon/reconstruct_family.h) over this scale's intra layer,
// handlers, copies, zero-vector predictions and writer slots.
#include "recon/eighth/reconstruct_mb.h"

#include "recon/eighth/block_layer.h"
#include "recon/eighth/eighth_mc.h"
#include "recon/eighth/predict_handlers.h"
#include "recon/predict_family.h"
#include "recon/reconstruct_family.h"

namespace orv {
namespace {

using family::CodedResidual;
using family::MemberKind;

// One sample per position unit; the picture is progressive.
constexpr int kMultiplier = 1;
// With no parity row, the top and the bottom field of a pair land on the same rows. The same two
// values open kEighthScaleCalls, so the destination and the predictions must stay in step: change
// one place and the other has to follow.
constexpr bool kParityRow = false;
// One instantiation serves all fourteen kinds, since the multiplier and parity setting are the
// same for each; both macros pass it as the last initializer.
constexpr family::DestinationFn kDestination = family::ReducedDestinationOf<kMultiplier, kParityRow>;

// The initializers are positional, so their order has to follow MemberKind's fields. A P kind
// fills the single prediction handler, leaves the three directional ones null, and supplies the
// copy and zero-vector functions. STRUCT and CHROMA are pasted into those names: Field and 422
// give CopySkippedChroma422Field_Eighth. PREDICT is a whole function name and must be kept
// consistent with them by hand.
#define ORV_P_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, PREDICT, STRUCT, CHROMA)                             \
  constexpr MemberKind NAME {                                                                            \
    MPEG1, FMT, false, FIELD, kMultiplier, kParityRow, CodedResidual::kCoefficients, 36 + 2 * (LAYOUT),  \
        ReconstructIntraMb_Eighth, PREDICT, nullptr, nullptr, nullptr, CopySkippedLuma##STRUCT##_Eighth, \
        CopySkippedChroma##CHROMA##STRUCT##_Eighth, AddZeroMvLuma##STRUCT##_Eighth,                      \
        AddZeroMvChroma##CHROMA##STRUCT##_Eighth, kDestination                                           \
  }
// The reverse of a P kind: the single handler and the four copy and zero-vector entries are null,
// and the forward, backward and bidirectional handlers are set. The final + 1 puts each B slot
// right after the P slot of the same layout.
#define ORV_B_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, HANDLERS)                                                 \
  constexpr MemberKind NAME {                                                                                 \
    MPEG1, FMT, true, FIELD, kMultiplier, kParityRow, CodedResidual::kCoefficients, 36 + 2 * (LAYOUT) + 1,    \
        ReconstructIntraMb_Eighth, nullptr, PredictMb##HANDLERS##Fwd_Eighth, PredictMb##HANDLERS##Bwd_Eighth, \
        PredictMb##HANDLERS##Bidir_Eighth, nullptr, nullptr, nullptr, nullptr, kDestination                   \
  }

// LAYOUT is the format less one, plus 3 for field pictures. The MPEG-1 kinds use layout 0, so they
// share slots 36 and 37 with the 4:2:0 frame kinds and differ from them only in the first flag.
ORV_P_KIND(kMpeg1P, true, 1, false, 0, PredictMbP420Frame_Eighth, Frame, 420);
ORV_B_KIND(kMpeg1B, true, 1, false, 0, B420Frame);
ORV_P_KIND(kP420Frame, false, 1, false, 0, PredictMbP420Frame_Eighth, Frame, 420);
ORV_P_KIND(kP420Field, false, 1, true, 3, PredictMbP420Field_Eighth, Field, 420);
ORV_B_KIND(kB420Frame, false, 1, false, 0, B420Frame);
ORV_B_KIND(kB420Field, false, 1, true, 3, B420Field);
ORV_P_KIND(kP422Frame, false, 2, false, 1, PredictMbP422Frame_Eighth, Frame, 422);
// Format 2 in a field picture gives layout 1 + 3 = 4, hence slot 36 + 2 x 4 = 44; kB422Field takes
// 45.
ORV_P_KIND(kP422Field, false, 2, true, 4, PredictMbP422Field_Eighth, Field, 422);
ORV_B_KIND(kB422Frame, false, 2, false, 1, B422Frame);
ORV_B_KIND(kB422Field, false, 2, true, 4, B422Field);
ORV_P_KIND(kP444Frame, false, 3, false, 2, PredictMbP444Frame_Eighth, Frame, 444);
ORV_P_KIND(kP444Field, false, 3, true, 5, PredictMbP444Field_Eighth, Field, 444);
ORV_B_KIND(kB444Frame, false, 3, false, 2, B444Frame);
// Layout 5 gives the highest slot, 36 + 2 x 5 + 1 = 47.
ORV_B_KIND(kB444Field, false, 3, true, 5, B444Field);
#undef ORV_P_KIND
#undef ORV_B_KIND

}  // namespace

// The kind is a template argument, so each entry point is its own instantiation and picks no
// format or picture type at run time.
void ReconstructMbMpeg1P_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1P>(c, mbIndex); }
void ReconstructMbMpeg1B_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1B>(c, mbIndex); }
void ReconstructMbP420Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP420Frame>(c, mbIndex); }
void ReconstructMbP420Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP420Field>(c, mbIndex); }
void ReconstructMbB420Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB420Frame>(c, mbIndex); }
void ReconstructMbB420Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB420Field>(c, mbIndex); }
void ReconstructMbP422Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP422Frame>(c, mbIndex); }
void ReconstructMbP422Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP422Field>(c, mbIndex); }
void ReconstructMbB422Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB422Frame>(c, mbIndex); }
void ReconstructMbB422Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB422Field>(c, mbIndex); }
void ReconstructMbP444Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP444Frame>(c, mbIndex); }
void ReconstructMbP444Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kP444Field>(c, mbIndex); }
void ReconstructMbB444Frame_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB444Frame>(c, mbIndex); }
void ReconstructMbB444Field_Eighth(SliceContext* c, int mbIndex) { family::ReconstructMember<kB444Field>(c, mbIndex); }

// kB420Frame can stand for kMpeg1B here because both name the same handlers and slot 37.
void ReconstructSkippedMbsB420Frame_Eighth(SliceContext* c) { family::ReconstructSkippedRunB<kB420Frame>(c); }

}  // namespace orv
