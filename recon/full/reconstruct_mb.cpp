// The full-scale reconstructors: the macroblock driver of every scale
// (recon/reconstruct_family.h) at 8 samples per position unit, with the
// member's own handlers, copies, writer slot and, for the coded macroblock,
// event order; the fourteen named members instantiate it.
#include "recon/full/reconstruct_mb.h"

#include <cstdint>

#include "block/motion_vectors.h"
#include "engine/slice_context.h"
#include "engine/video_stream.h"
#include "recon/copy_skipped_chroma_block.h"
#include "recon/full/chroma_mc.h"
#include "recon/full/luma_mc.h"
#include "recon/full/predict_handlers.h"
#include "recon/reconstruct_positions.h"
#include "recon/reconstruct_family.h"

namespace orv {
namespace {

using family::kEventMacroblockDone;

// When the event (E) and the writer call (W) come relative to the
// reconstruction (R) of a coded macroblock.
enum class Order { kREW, kRWE, kERW };

// The driver's kind (8 samples per unit, the coefficients as the residual,
// no intra layer of its own: the stream's intra hook) and the orders.
struct MemberKind : family::MemberKind {
  // intraOrder applies to intra macroblocks and codedOrder to predicted ones. They follow the
  // base's members, so an initializer gives the base in its own inner braces and then these two.
  Order intraOrder, codedOrder;
};

// Compile-time K selects the order, so one body serves every kind. Exactly one of the three event
// tests matches on the intra path. The predicted path tests only kREW and kRWE, so codedOrder must
// be one of those two; kERW there would raise no event at all.
template <const MemberKind& K>
void ReconstructCodedInOrder(SliceContext* c) {
  const VideoStream& s = *c->stream;
  if (c->macroblock.macroblockIntra) {
    // The predictors are updated before the event, the hook and the writer, whichever order the
    // kind uses. MPEG-1 kinds pass false for the second argument.
    UpdatePredictorsForIntra(c, !K.mpeg1, K.bPicture);
    if (K.intraOrder == Order::kERW) family::RaiseEvent(c, kEventMacroblockDone);
    // Without an intra hook nothing is reconstructed here, yet the event and the writer call still
    // follow in their usual order.
    if (s.reconstructIntra != nullptr) s.reconstructIntra(c);
    if (K.intraOrder == Order::kREW) family::RaiseEvent(c, kEventMacroblockDone);
    family::CallWriter<K>(c);
    if (K.intraOrder == Order::kRWE) family::RaiseEvent(c, kEventMacroblockDone);
    return;
  }
  // Prediction comes first in both orders this path supports; only the event moves, to before or
  // after the writer call.
  family::PredictInter<K>(c);
  if (K.codedOrder == Order::kREW) family::RaiseEvent(c, kEventMacroblockDone);
  family::CallWriter<K>(c);
  if (K.codedOrder == Order::kRWE) family::RaiseEvent(c, kEventMacroblockDone);
}

// Hands the shared driver this file's coded-macroblock step as a template argument, so the event
// order is fixed at compile time without a function pointer stored in the kind. K is a reference
// parameter, which is why the kinds below are namespace-scope constants.
template <const MemberKind& K>
void ReconstructMember(SliceContext* c, int mbIndex) {
  family::ReconstructMember<K, ReconstructCodedInOrder<K>>(c, mbIndex);
}

// --- The fourteen kinds ---------------------------------------------------------------------

constexpr auto kCoefficients = family::CodedResidual::kCoefficients;

// Matches kP420Frame in everything but the leading MPEG-1 flag: same handler, copies, writer slot
// 0 and event orders. A change to one of the two usually has to be considered for the other.
constexpr MemberKind kMpeg1P{{true, 1, false, false, 8, true, kCoefficients, 0, nullptr, PredictMbP420Frame_Full,
                              nullptr, nullptr, nullptr, CopySkippedLumaFrame_Full, CopySkippedChromaBlockFrame,
                              AddZeroMvLumaFrame_Full, AddZeroMvChroma420Frame_Full, DestinationOf},
                             Order::kREW,
                             Order::kREW};
// Shares writer slot 1 and the three prediction handlers with kB420Frame, but raises the intra
// event after the writer call (kRWE), where kB420Frame raises it before the reconstruction (kERW).
constexpr MemberKind kMpeg1B{{true, 1, true, false, 8, true, kCoefficients, 1, nullptr, nullptr,
                              PredictMbB420FrameFwd_Full, PredictMbB420FrameBwd_Full, PredictMbB420FrameBidir_Full,
                              nullptr, nullptr, nullptr, nullptr, DestinationOf},
                             Order::kRWE,
                             Order::kRWE};

// The values are positional, so their sequence must follow the members of family::MemberKind. A P
// kind fills the single prediction handler and the four skipped-macroblock functions, and leaves
// the forward, backward and bidirectional handlers null. Both orders are fixed at kREW.
#define ORV_P_KIND(NAME, FMT, FIELD, SLOT, PREDICT, COPYL, COPYC, ZEROL, ZEROC)                                    \
  constexpr MemberKind NAME {                                                                                    \
    {false, FMT, false, FIELD, 8, true, kCoefficients, SLOT, nullptr, PREDICT, nullptr, nullptr, nullptr, COPYL, \
     COPYC, ZEROL, ZEROC, DestinationOf},                                                                        \
        Order::kREW, Order::kREW                                                                                 \
  }
// The reverse of the P layout: three direction handlers are set, while the single handler and the
// copy and zero-vector functions stay null. The orders are parameters because they differ between
// B kinds.
#define ORV_B_KIND(NAME, FMT, FIELD, SLOT, INTRA, CODED, FWD, BWD, BIDIR)                                         \
  constexpr MemberKind NAME {                                                                                    \
    {false, FMT, true, FIELD, 8, true, kCoefficients, SLOT, nullptr, nullptr, FWD, BWD, BIDIR, nullptr, nullptr, \
     nullptr, nullptr, DestinationOf},                                                                           \
        INTRA, CODED                                                                                             \
  }

// Writer slots follow a pattern: 2 * (FMT - 1), plus 6 for field pictures, plus 1 for B. So
// kP444Field is 4 + 6 = 10 and kB422Field is 2 + 6 + 1 = 9. The two 4:2:0 P kinds take their
// skipped chroma copy from the shared copy_skipped_chroma_block.h, not from a _Full function.
ORV_P_KIND(kP420Frame, 1, false, 0, PredictMbP420Frame_Full, CopySkippedLumaFrame_Full, CopySkippedChromaBlockFrame,
           AddZeroMvLumaFrame_Full, AddZeroMvChroma420Frame_Full);
ORV_P_KIND(kP420Field, 1, true, 6, PredictMbP420Field_Full, CopySkippedLumaField_Full, CopySkippedChromaBlockField,
           AddZeroMvLumaField_Full, AddZeroMvChroma420Field_Full);
ORV_P_KIND(kP422Frame, 2, false, 2, PredictMbP422Frame_Full, CopySkippedLumaFrame_Full,
           CopySkippedChroma422Frame_Full, AddZeroMvLumaFrame_Full, AddZeroMvChroma422Frame_Full);
ORV_P_KIND(kP422Field, 2, true, 8, PredictMbP422Field_Full, CopySkippedLumaField_Full,
           CopySkippedChroma422Field_Full, AddZeroMvLumaField_Full, AddZeroMvChroma422Field_Full);
ORV_P_KIND(kP444Frame, 3, false, 4, PredictMbP444Frame_Full, CopySkippedLumaFrame_Full,
           CopySkippedChroma444Frame_Full, AddZeroMvLumaFrame_Full, AddZeroMvChroma444Frame_Full);
ORV_P_KIND(kP444Field, 3, true, 10, PredictMbP444Field_Full, CopySkippedLumaField_Full,
           CopySkippedChroma444Field_Full, AddZeroMvLumaField_Full, AddZeroMvChroma444Field_Full);

// The 4:2:0 and 4:2:2 B kinds all raise the intra event before reconstruction, so the pixels are
// not yet written when it fires.
ORV_B_KIND(kB420Frame, 1, false, 1, Order::kERW, Order::kRWE, PredictMbB420FrameFwd_Full,
           PredictMbB420FrameBwd_Full, PredictMbB420FrameBidir_Full);
// Unlike the other 4:2:0 and 4:2:2 B kinds, this one raises the event of a predicted macroblock
// before the writer call.
ORV_B_KIND(kB420Field, 1, true, 7, Order::kERW, Order::kREW, PredictMbB420FieldFwd_Full,
           PredictMbB420FieldBwd_Full, PredictMbB420FieldBidir_Full);
ORV_B_KIND(kB422Frame, 2, false, 3, Order::kERW, Order::kRWE, PredictMbB422FrameFwd_Full,
           PredictMbB422FrameBwd_Full, PredictMbB422FrameBidir_Full);
ORV_B_KIND(kB422Field, 2, true, 9, Order::kERW, Order::kRWE, PredictMbB422FieldFwd_Full,
           PredictMbB422FieldBwd_Full, PredictMbB422FieldBidir_Full);
// Both 4:4:4 B kinds use kREW throughout, as the P kinds do.
ORV_B_KIND(kB444Frame, 3, false, 5, Order::kREW, Order::kREW, PredictMbB444FrameFwd_Full,
           PredictMbB444FrameBwd_Full, PredictMbB444FrameBidir_Full);
ORV_B_KIND(kB444Field, 3, true, 11, Order::kREW, Order::kREW, PredictMbB444FieldFwd_Full,
           PredictMbB444FieldBwd_Full, PredictMbB444FieldBidir_Full);
#undef ORV_P_KIND
#undef ORV_B_KIND

}  // namespace

// Each entry point only binds a kind to a plain function, giving it the common signature a
// function table can hold.
void ReconstructMbMpeg1P_Full(SliceContext* c, int mbIndex) { ReconstructMember<kMpeg1P>(c, mbIndex); }
void ReconstructMbMpeg1B_Full(SliceContext* c, int mbIndex) { ReconstructMember<kMpeg1B>(c, mbIndex); }
void ReconstructMbP420Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP420Frame>(c, mbIndex); }
void ReconstructMbP420Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP420Field>(c, mbIndex); }
void ReconstructMbB420Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB420Frame>(c, mbIndex); }
void ReconstructMbB420Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB420Field>(c, mbIndex); }
void ReconstructMbP422Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP422Frame>(c, mbIndex); }
void ReconstructMbP422Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP422Field>(c, mbIndex); }
void ReconstructMbB422Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB422Frame>(c, mbIndex); }
void ReconstructMbB422Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB422Field>(c, mbIndex); }
void ReconstructMbP444Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP444Frame>(c, mbIndex); }
void ReconstructMbP444Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kP444Field>(c, mbIndex); }
void ReconstructMbB444Frame_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB444Frame>(c, mbIndex); }
void ReconstructMbB444Field_Full(SliceContext* c, int mbIndex) { ReconstructMember<kB444Field>(c, mbIndex); }

// Runs the skipped-run step alone, with the MPEG-2 frame kind; ReconstructCodedInOrder takes no
// part, so no mbIndex is needed.
void ReconstructSkippedMbsB420Frame_Full(SliceContext* c) { family::ReconstructSkippedRunB<kB420Frame>(c); }

}  // namespace orv
