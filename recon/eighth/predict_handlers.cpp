// The 24 eighth-scale prediction handlers: the reduced-scale handler
// templates over the eighth-scale motion compensation. The 4:2:0 B field
// 16x8 handlers take a chroma source row above the picture as row 0.
#include "recon/eighth/predict_handlers.h"

#include "recon/eighth/eighth_mc.h"
#include "recon/predict_family.h"

namespace orv {
namespace {

constexpr family::McCalls kLumaCalls{
    PredictLumaFieldFwd_Eighth,       PredictLumaFieldBwd_Eighth,        PredictLumaFieldFromCurrentFrame_Eighth,
    PredictLumaFieldBidir_Eighth,     PredictLumaField16x8Fwd_Eighth,    PredictLumaField16x8Bwd_Eighth,
    PredictLumaField16x8Bidir_Eighth, PredictLumaFieldDualPrime_Eighth,  PredictLumaFrameFwd_Eighth,
    PredictLumaFrameBwd_Eighth,       PredictLumaFrameBidir_Eighth,      PredictLumaFrameFieldFwd_Eighth,
    PredictLumaFrameFieldBwd_Eighth,  PredictLumaFrameFieldBidir_Eighth, PredictLumaFrameDualPrime_Eighth};

#define ORV_CHROMA_CALLS(F)                                                                                        \
  family::McCalls {                                                                                                \
    PredictChroma##F##FieldFwd_Eighth, PredictChroma##F##FieldBwd_Eighth,                                          \
        PredictChroma##F##FieldFromCurrentFrame_Eighth, PredictChroma##F##FieldBidir_Eighth,                       \
        PredictChroma##F##Field16x8Fwd_Eighth, PredictChroma##F##Field16x8Bwd_Eighth,                              \
        PredictChroma##F##Field16x8Bidir_Eighth, PredictChroma##F##FieldDualPrime_Eighth,                          \
        PredictChroma##F##FrameFwd_Eighth, PredictChroma##F##FrameBwd_Eighth, PredictChroma##F##FrameBidir_Eighth, \
        PredictChroma##F##FrameFieldFwd_Eighth, PredictChroma##F##FrameFieldBwd_Eighth,                            \
        PredictChroma##F##FrameFieldBidir_Eighth, PredictChroma##F##FrameDualPrime_Eighth                          \
  }

// One sample per position unit; the picture is progressive, so field
// pictures add no parity row.
constexpr family::ScaleCalls kCalls{
    1, false, true, kLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

}  // namespace

void PredictMbP444Field_Eighth(SliceContext* c) { family::PredictPField<kCalls, 3>(c); }
void PredictMbP422Field_Eighth(SliceContext* c) { family::PredictPField<kCalls, 2>(c); }
void PredictMbP420Field_Eighth(SliceContext* c) { family::PredictPField<kCalls, 1>(c); }
void PredictMbP444Frame_Eighth(SliceContext* c) { family::PredictPFrame<kCalls, 3>(c); }
void PredictMbP422Frame_Eighth(SliceContext* c) { family::PredictPFrame<kCalls, 2>(c); }
void PredictMbP420Frame_Eighth(SliceContext* c) { family::PredictPFrame<kCalls, 1>(c); }

void PredictMbB444FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 3, family::kFwd>(c); }
void PredictMbB444FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 3, family::kBwd>(c); }
void PredictMbB444FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kCalls, 3, family::kBidir>(c); }
void PredictMbB444FrameFwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kFwd>(c); }
void PredictMbB444FrameBwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kBwd>(c); }
void PredictMbB444FrameBidir_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 3, family::kBidir>(c); }
void PredictMbB422FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 2, family::kFwd>(c); }
void PredictMbB422FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 2, family::kBwd>(c); }
void PredictMbB422FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kCalls, 2, family::kBidir>(c); }
void PredictMbB422FrameFwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kFwd>(c); }
void PredictMbB422FrameBwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kBwd>(c); }
void PredictMbB422FrameBidir_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 2, family::kBidir>(c); }
void PredictMbB420FieldFwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 1, family::kFwd>(c); }
void PredictMbB420FieldBwd_Eighth(SliceContext* c) { family::PredictBField<kCalls, 1, family::kBwd>(c); }
void PredictMbB420FieldBidir_Eighth(SliceContext* c) { family::PredictBField<kCalls, 1, family::kBidir>(c); }
void PredictMbB420FrameFwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kFwd>(c); }
void PredictMbB420FrameBwd_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kBwd>(c); }
void PredictMbB420FrameBidir_Eighth(SliceContext* c) { family::PredictBFrame<kCalls, 1, family::kBidir>(c); }

}  // namespace orv
