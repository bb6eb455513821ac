// The quarter-scale reconstructors: the reduced-scale driver
// (recon/reconstruct_family.h) over this scale's intra layer,
// handlers, copies, zero-vector predictions and writer slots.
#include "recon/quarter/reconstruct_mb.h"

#include "recon/predict_family.h"
#include "recon/quarter/block_drivers.h"
#include "recon/quarter/predict_handlers.h"
#include "recon/quarter/quarter_mc.h"
#include "recon/reconstruct_family.h"

namespace orv {
namespace {

using family::CodedResidual;
using family::MemberKind;

// Two samples per position unit; field pictures rebuild the rows of their own field.
constexpr int kMultiplier = 2;
constexpr bool kParityRow = true;
constexpr family::DestinationFn kDestination = family::ReducedDestinationOf<kMultiplier, kParityRow>;

#define ORV_P_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, PREDICT, STRUCT, CHROMA)                               \
  constexpr MemberKind NAME {                                                                              \
    MPEG1, FMT, false, FIELD, kMultiplier, kParityRow, CodedResidual::kReducedResidual, 24 + 2 * (LAYOUT), \
        ReconstructIntraMb_Quarter, PREDICT, nullptr, nullptr, nullptr, CopySkippedLuma##STRUCT##_Quarter, \
        CopySkippedChroma##CHROMA##STRUCT##_Quarter, AddZeroMvLuma##STRUCT##_Quarter,                      \
        AddZeroMvChroma##CHROMA##STRUCT##_Quarter, kDestination                                            \
  }
#define ORV_B_KIND(NAME, MPEG1, FMT, FIELD, LAYOUT, HANDLERS)                                                    \
  constexpr MemberKind NAME {                                                                                    \
    MPEG1, FMT, true, FIELD, kMultiplier, kParityRow, CodedResidual::kReducedResidual, 24 + 2 * (LAYOUT) + 1,    \
        ReconstructIntraMb_Quarter, nullptr, PredictMb##HANDLERS##Fwd_Quarter, PredictMb##HANDLERS##Bwd_Quarter, \
        PredictMb##HANDLERS##Bidir_Quarter, nullptr, nullptr, nullptr, nullptr, kDestination                     \
  }

ORV_P_KIND(kMpeg1P, true, 1, false, 0, PredictMbP420Frame_Quarter, Frame, 420);
ORV_B_KIND(kMpeg1B, true, 1, false, 0, B420Frame);
ORV_P_KIND(kP420Frame, false, 1, false, 0, PredictMbP420Frame_Quarter, Frame, 420);
ORV_P_KIND(kP420Field, false, 1, true, 3, PredictMbP420Field_Quarter, Field, 420);
ORV_B_KIND(kB420Frame, false, 1, false, 0, B420Frame);
ORV_B_KIND(kB420Field, false, 1, true, 3, B420Field);
ORV_P_KIND(kP422Frame, false, 2, false, 1, PredictMbP422Frame_Quarter, Frame, 422);
ORV_P_KIND(kP422Field, false, 2, true, 4, PredictMbP422Field_Quarter, Field, 422);
ORV_B_KIND(kB422Frame, false, 2, false, 1, B422Frame);
ORV_B_KIND(kB422Field, false, 2, true, 4, B422Field);
ORV_P_KIND(kP444Frame, false, 3, false, 2, PredictMbP444Frame_Quarter, Frame, 444);
ORV_P_KIND(kP444Field, false, 3, true, 5, PredictMbP444Field_Quarter, Field, 444);
ORV_B_KIND(kB444Frame, false, 3, false, 2, B444Frame);
ORV_B_KIND(kB444Field, false, 3, true, 5, B444Field);
#undef ORV_P_KIND
#undef ORV_B_KIND

}  // namespace

void ReconstructMbMpeg1P_Quarter(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1P>(c, mbIndex); }
void ReconstructMbMpeg1B_Quarter(SliceContext* c, int mbIndex) { family::ReconstructMember<kMpeg1B>(c, mbIndex); }
void ReconstructMbP420Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP420Frame>(c, mbIndex);
}
void ReconstructMbP420Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP420Field>(c, mbIndex);
}
void ReconstructMbB420Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB420Frame>(c, mbIndex);
}
void ReconstructMbB420Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB420Field>(c, mbIndex);
}
void ReconstructMbP422Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP422Frame>(c, mbIndex);
}
void ReconstructMbP422Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP422Field>(c, mbIndex);
}
void ReconstructMbB422Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB422Frame>(c, mbIndex);
}
void ReconstructMbB422Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB422Field>(c, mbIndex);
}
void ReconstructMbP444Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP444Frame>(c, mbIndex);
}
void ReconstructMbP444Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kP444Field>(c, mbIndex);
}
void ReconstructMbB444Frame_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB444Frame>(c, mbIndex);
}
void ReconstructMbB444Field_Quarter(SliceContext* c, int mbIndex) {
  family::ReconstructMember<kB444Field>(c, mbIndex);
}

void ReconstructSkippedMbsB420Frame_Quarter(SliceContext* c) { family::ReconstructSkippedRunB<kB420Frame>(c); }

}  // namespace orv
