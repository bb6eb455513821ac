// The 24 quarter-scale prediction handlers: the reduced-scale handler
// templates over the quarter-scale motion compensation. As at full scale,
// the P field handlers choose the functions that read the picture being
// decoded for the second field's vectors of the other parity.
#include "recon/quarter/predict_handlers.h"

#include "recon/predict_family.h"
#include "recon/quarter/quarter_mc.h"

namespace orv {
namespace {

constexpr family::McCalls kLumaCalls{
    PredictLumaFieldFwd_Quarter,       PredictLumaFieldBwd_Quarter,        PredictLumaFieldFromCurrentFrame_Quarter,
    PredictLumaFieldBidir_Quarter,     PredictLumaField16x8Fwd_Quarter,    PredictLumaField16x8Bwd_Quarter,
    PredictLumaField16x8Bidir_Quarter, PredictLumaFieldDualPrime_Quarter,  PredictLumaFrameFwd_Quarter,
    PredictLumaFrameBwd_Quarter,       PredictLumaFrameBidir_Quarter,      PredictLumaFrameFieldFwd_Quarter,
    PredictLumaFrameFieldBwd_Quarter,  PredictLumaFrameFieldBidir_Quarter, PredictLumaFrameDualPrime_Quarter};

#define ORV_CHROMA_CALLS(F)                                                                                           \
  family::McCalls {                                                                                                   \
    PredictChroma##F##FieldFwd_Quarter, PredictChroma##F##FieldBwd_Quarter,                                           \
        PredictChroma##F##FieldFromCurrentFrame_Quarter, PredictChroma##F##FieldBidir_Quarter,                        \
        PredictChroma##F##Field16x8Fwd_Quarter, PredictChroma##F##Field16x8Bwd_Quarter,                               \
        PredictChroma##F##Field16x8Bidir_Quarter, PredictChroma##F##FieldDualPrime_Quarter,                           \
        PredictChroma##F##FrameFwd_Quarter, PredictChroma##F##FrameBwd_Quarter, PredictChroma##F##FrameBidir_Quarter, \
        PredictChroma##F##FrameFieldFwd_Quarter, PredictChroma##F##FrameFieldBwd_Quarter,                             \
        PredictChroma##F##FrameFieldBidir_Quarter, PredictChroma##F##FrameDualPrime_Quarter                           \
  }

// Two samples per position unit; field pictures keep their parity row.
constexpr family::ScaleCalls kCalls{
    2, true, false, kLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace

void PredictMbP444Field_Quarter(SliceContext* c) { family::PredictPField<kCalls, 3>(c); }
void PredictMbP422Field_Quarter(SliceContext* c) { family::PredictPField<kCalls, 2>(c); }
void PredictMbP420Field_Quarter(SliceContext* c) { family::PredictPField<kCalls, 1>(c); }
void PredictMbP444Frame_Quarter(SliceContext* c) { family::PredictPFrame<kCalls, 3>(c); }
void PredictMbP422Frame_Quarter(SliceContext* c) { family::PredictPFrame<kCalls, 2>(c); }
void PredictMbP420Frame_Quarter(SliceContext* c) { family::PredictPFrame<kCalls, 1>(c); }

void PredictMbB444FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 3, family::kFwd>(c); }
void PredictMbB444FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 3, family::kBwd>(c); }
void PredictMbB444FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kCalls, 3, family::kBidir>(c); }
void PredictMbB444FrameFwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kFwd>(c); }
void PredictMbB444FrameBwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kBwd>(c); }
void PredictMbB444FrameBidir_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kBidir>(c); }
void PredictMbB422FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 2, family::kFwd>(c); }
void PredictMbB422FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 2, family::kBwd>(c); }
void PredictMbB422FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kCalls, 2, family::kBidir>(c); }
void PredictMbB422FrameFwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kFwd>(c); }
void PredictMbB422FrameBwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kBwd>(c); }
void PredictMbB422FrameBidir_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kBidir>(c); }
void PredictMbB420FieldFwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 1, family::kFwd>(c); }
void PredictMbB420FieldBwd_Quarter(SliceContext* c) { family::PredictBField<kCalls, 1, family::kBwd>(c); }
void PredictMbB420FieldBidir_Quarter(SliceContext* c) { family::PredictBField<kCalls, 1, family::kBidir>(c); }
void PredictMbB420FrameFwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kFwd>(c); }
void PredictMbB420FrameBwd_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kBwd>(c); }
void PredictMbB420FrameBidir_Quarter(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kBidir>(c); }

}  // namespace orv
