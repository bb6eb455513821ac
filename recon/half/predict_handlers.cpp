// The 24 half-scale prediction handlers: the reduced-scale handler templates
// over the half-scale motion compensation, four samples per position unit.
// As at full scale, the P field handlers choose the functions that read the
// picture being decoded for the second field's vectors of the other parity.
#include "recon/half/predict_handlers.h"

#include "recon/half/chroma_mc.h"
#include "recon/half/luma_mc.h"
#include "recon/predict_family.h"

namespace orv {
namespace {

constexpr family::McCalls kLumaCalls{
    PredictLumaFieldFwd_Half,       PredictLumaFieldBwd_Half,        PredictLumaFieldFromCurrentFrame_Half,
    PredictLumaFieldBidir_Half,     PredictLumaField16x8Fwd_Half,    PredictLumaField16x8Bwd_Half,
    PredictLumaField16x8Bidir_Half, PredictLumaFieldDualPrime_Half,  PredictLumaFrameFwd_Half,
    PredictLumaFrameBwd_Half,       PredictLumaFrameBidir_Half,      PredictLumaFrameFieldFwd_Half,
    PredictLumaFrameFieldBwd_Half,  PredictLumaFrameFieldBidir_Half, PredictLumaFrameDualPrime_Half};

#define ORV_CHROMA_CALLS(F)                                                                                          \
  family::McCalls {                                                                                                  \
    PredictChroma##F##FieldFwd_Half, PredictChroma##F##FieldBwd_Half, PredictChroma##F##FieldFromCurrentFrame_Half, \
        PredictChroma##F##FieldBidir_Half, PredictChroma##F##Field16x8Fwd_Half,                                      \
        PredictChroma##F##Field16x8Bwd_Half, PredictChroma##F##Field16x8Bidir_Half,                                  \
        PredictChroma##F##FieldDualPrime_Half, PredictChroma##F##FrameFwd_Half, PredictChroma##F##FrameBwd_Half,     \
        PredictChroma##F##FrameBidir_Half, PredictChroma##F##FrameFieldFwd_Half,                                     \
        PredictChroma##F##FrameFieldBwd_Half, PredictChroma##F##FrameFieldBidir_Half,                                \
        PredictChroma##F##FrameDualPrime_Half                                                                        \
  }

// Four samples per position unit; field pictures keep their parity row.
constexpr family::ScaleCalls kCalls{
    4, true, false, kLumaCalls, {ORV_CHROMA_CALLS(420), ORV_CHROMA_CALLS(422), ORV_CHROMA_CALLS(444)}};
#undef ORV_CHROMA_CALLS

using family::kBidir;
using family::kBwd;
using family::kFwd;

}  // namespace

void PredictMbP444Field_Half(SliceContext* c) { family::PredictPField<kCalls, 3>(c); }
void PredictMbP422Field_Half(SliceContext* c) { family::PredictPField<kCalls, 2>(c); }
void PredictMbP420Field_Half(SliceContext* c) { family::PredictPField<kCalls, 1>(c); }
void PredictMbP444Frame_Half(SliceContext* c) { family::PredictPFrame<kCalls, 3>(c); }
void PredictMbP422Frame_Half(SliceContext* c) { family::PredictPFrame<kCalls, 2>(c); }
void PredictMbP420Frame_Half(SliceContext* c) { family::PredictPFrame<kCalls, 1>(c); }

void PredictMbB444FieldFwd_Half(SliceContext* c) { family::PredictBField<kCalls, 3, kFwd>(c); }
void PredictMbB444FieldBwd_Half(SliceContext* c) { family::PredictBField<kCalls, 3, kBwd>(c); }
void PredictMbB444FieldBidir_Half(SliceContext* c) { family::PredictBField<kCalls, 3, kBidir>(c); }
void PredictMbB444FrameFwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 3, kFwd>(c); }
void PredictMbB444FrameBwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 3, kBwd>(c); }
void PredictMbB444FrameBidir_Half(SliceContext* c) { family::PredictBFrame<kCalls, 3, kBidir>(c); }
void PredictMbB422FieldFwd_Half(SliceContext* c) { family::PredictBField<kCalls, 2, kFwd>(c); }
void PredictMbB422FieldBwd_Half(SliceContext* c) { family::PredictBField<kCalls, 2, kBwd>(c); }
void PredictMbB422FieldBidir_Half(SliceContext* c) { family::PredictBField<kCalls, 2, kBidir>(c); }
void PredictMbB422FrameFwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 2, kFwd>(c); }
void PredictMbB422FrameBwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 2, kBwd>(c); }
void PredictMbB422FrameBidir_Half(SliceContext* c) { family::PredictBFrame<kCalls, 2, kBidir>(c); }
void PredictMbB420FieldFwd_Half(SliceContext* c) { family::PredictBField<kCalls, 1, kFwd>(c); }
void PredictMbB420FieldBwd_Half(SliceContext* c) { family::PredictBField<kCalls, 1, kBwd>(c); }
void PredictMbB420FieldBidir_Half(SliceContext* c) { family::PredictBField<kCalls, 1, kBidir>(c); }
void PredictMbB420FrameFwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 1, kFwd>(c); }
void PredictMbB420FrameBwd_Half(SliceContext* c) { family::PredictBFrame<kCalls, 1, kBwd>(c); }
void PredictMbB420FrameBidir_Half(SliceContext* c) { family::PredictBFrame<kCalls, 1, kBidir>(c); }

}  // namespace orv
