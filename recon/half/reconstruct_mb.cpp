// The half-scale reconstructors: the reduced-scale driver
// (recon/reconstruct_family.h) over this scale's intra hook,
// handlers, skipped copies, zero-vector predictions and writer slots.
#include "recon/half/reconstruct_mb.h"

#include "recon/copy_skipped_chroma_block.h"
#include "recon/half/block_hooks.h"
#include "recon/half/chroma_mc.h"
#include "recon/half/luma_mc.h"
#include "recon/half/predict_handlers.h"
#include "recon/predict_family.h"
#include "recon/reconstruct_family.h"

namespace orv {
namespace {

using family::CodedResidual;
using family::MemberKind;

// Four samples per position unit; field pictures rebuild the rows of their own field.
constexpr int kMultiplier = 4;
constexpr bool kParityRow = true;
// Built from the same two constants that every MemberKind below carries, so a change of multiplier
// or row rule reaches the destination function and the descriptors together.
constexpr family::DestinationFn kDestination = family::ReducedDestinationOf<kMultiplier, kParityRow>;

// The 4:4:4 chroma of a half-size macroblock is 16 bytes x 8 rows, the block
// the shared copies move.
constexpr family::CopyFn kCopy420Frame = CopySkippedChroma420Frame_Half;
// ORV_P_KIND forms these names by pasting kCopy, the chroma digits and Frame or Field, so they
// must keep that pattern. The aliases are what lets 4:4:4 plug in functions whose names lack the
// _Half suffix.
constexpr family::CopyFn kCopy420Field = CopySkippedChroma420Field_Half;
constexpr family::CopyFn kCopy422Frame = CopySkippedChroma422Frame_Half;
constexpr family::CopyFn kCopy422Field = CopySkippedChroma422Field_Half;
constexpr family::CopyFn kCopy444Frame = CopySkippedChromaBlockFrame;
constexpr family::CopyFn kCopy444Field = CopySkippedChromaBlockField;

// Writer slots of the half scale: 12 + 2 x layout (+ 1 for B pictures) within a mode's 48.
#define ORV_P_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, PREDICT, STRUCT, CHROMA)                                         \
  constexpr MemberKind NAME {                                                                                        \
    MPEG1, FMT, false, FIELD, kMultiplier, kParityRow, CodedResidual::kReducedResidual, 12 + 2 * (LAYOUT),          \
        ReconstructIntraMb_Half, PREDICT, nullptr, nullptr, nullptr, CopySkippedLuma##STRUCT##_Half,                 \
        kCopy##CHROMA##STRUCT, AddZeroMvLuma##STRUCT##_Half, AddZeroMvChroma##CHROMA##STRUCT##_Half, kDestination \
  }
// The initializer is positional, so the nulls matter: a B kind leaves the single P handler empty
// and fills the forward, backward and bidirectional ones, then leaves the four skipped-copy and
// zero-vector entries empty. ORV_P_KIND does the reverse. HANDLERS is pasted into the names, so
// B420Frame yields PredictMbB420FrameFwd_Half and its two siblings.
#define ORV_B_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, HANDLERS)                                                    \
  constexpr MemberKind NAME {                                                                                    \
    MPEG1, FMT, true, FIELD, kMultiplier, kParityRow, CodedResidual::kReducedResidual, 12 + 2 * (LAYOUT) + 1,   \
        ReconstructIntraMb_Half, nullptr, PredictMb##HANDLERS##Fwd_Half, PredictMb##HANDLERS##Bwd_Half,          \
        PredictMb##HANDLERS##Bidir_Half, nullptr, nullptr, nullptr, nullptr, kDestination                       \
  }

// Differs from kP420Frame only in the MPEG-1 flag: handler, copies and writer slot 12 are shared,
// so a change to the 4:2:0 frame functions affects MPEG-1 too.
ORV_P_KIND(kMpeg1P, true, 1, false, 0, PredictMbP420Frame_Half, Frame, 420);
ORV_B_KIND(kMpeg1B, true, 1, false, 0, B420Frame);
ORV_P_KIND(kP420Frame, false, 1, false, 0, PredictMbP420Frame_Half, Frame, 420);
// LAYOUT is the format number less one, plus 3 for field pictures. Here that is 1 - 1 + 3 = 3,
// which gives writer slot 12 + 2 x 3 = 18. FMT, FIELD and LAYOUT are passed separately, so they
// must be kept consistent by hand.
ORV_P_KIND(kP420Field, false, 1, true, 3, PredictMbP420Field_Half, Field, 420);
ORV_B_KIND(kB420Frame, false, 1, false, 0, B420Frame);
ORV_B_KIND(kB420Field, false, 1, true, 3, B420Field);
ORV_P_KIND(kP422Frame, false, 2, false, 1, PredictMbP422Frame_Half, Frame, 422);
ORV_P_KIND(kP422Field, false, 2, true, 4, PredictMbP422Field_Half, Field, 422);
ORV_B_KIND(kB422Frame, false, 2, false, 1, B422Frame);
ORV_B_KIND(kB422Field, false, 2, true, 4, B422Field);
ORV_P_KIND(kP444Frame, false, 3, false, 2, PredictMbP444Frame_Half, Frame, 444);
ORV_P_KIND(kP444Field, false, 3, true, 5, PredictMbP444Field_Half, Field, 444);
ORV_B_KIND(kB444Frame, false, 3, false, 2, B444Frame);
// The highest slot of this scale: 12 + 2 x 5 + 1 = 23. P kinds take the even slots from 12 to 22
// and B kinds the odd ones from 13 to 23.
ORV_B_KIND(kB444Field, false, 3, true, 5, B444Field);
#undef ORV_P_KIND
#undef ORV_B_KIND

}  // namespace

// The kind is a template argument, which is why the descriptors must be constexpr. Each wrapper
// gives one instantiation an ordinary function name with the same signature, so the MPEG-1 members
// remain separate functions from the 4:2:0 frame ones despite sharing their handlers.
void ReconstructMbMpeg1P_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1P>(c, mbIndex); }
void ReconstructMbMpeg1B_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1B>(c, mbIndex); }
void ReconstructMbP420Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP420Frame>(c, mbIndex); }
void ReconstructMbP420Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP420Field>(c, mbIndex); }
void ReconstructMbB420Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB420Frame>(c, mbIndex); }
void ReconstructMbB420Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB420Field>(c, mbIndex); }
void ReconstructMbP422Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP422Frame>(c, mbIndex); }
void ReconstructMbP422Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP422Field>(c, mbIndex); }
void ReconstructMbB422Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB422Frame>(c, mbIndex); }
void ReconstructMbB422Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB422Field>(c, mbIndex); }
void ReconstructMbP444Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP444Frame>(c, mbIndex); }
void ReconstructMbP444Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kP444Field>(c, mbIndex); }
void ReconstructMbB444Frame_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB444Frame>(c, mbIndex); }
void ReconstructMbB444Field_Half(SliceContext* c, int mbIndex) { family::ReconstructMember<kB444Field>(c, mbIndex); }

// Works from the context alone, with no macroblock index. It reuses kB420Frame, which has no copy
// or zero-vector functions to offer; its direction handlers accept the vectors that a skipped B
// macroblock repeats.
void ReconstructSkippedMbsB420Frame_Half(SliceContext* c) { family::ReconstructSkippedRunB<kB420Frame>(c); }

}  // namespace orv
